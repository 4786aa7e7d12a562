#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Owns one file descriptor and closes it when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Writes all of `bytes` to `fd`: a write cut short goes on, one interrupted by a signal is
// tried again, and a descriptor that is non-blocking (left so by another program sharing
// it) is waited on until it takes more. On failure `err` says why in words.
bool writeAll(int fd, std::string_view bytes, std::string* err);

// The same at `offset` in the file, leaving the file position alone.
bool writeAllAt(int fd, std::string_view bytes, std::uint64_t offset, std::string* err);

// The form for a signal handler: async-signal-safe (write and poll only, errno kept as it
// was), with no message. Returns whether every byte was written.
bool writeAllFromSignal(int fd, const char* bytes, std::size_t size);

// Reads up to `size` bytes from `fd` into `buffer`, again when a signal interrupts the
// read; a descriptor that is non-blocking (standard input left so by another program) is
// waited on until it has bytes. Returns how many it read (0 at the end of the file), or
// nothing with errno set.
std::optional<std::size_t> readSome(int fd, void* buffer, std::size_t size);

// Reads what `fd` has, at most `size` bytes, once it has input within `timeoutMs` (0: it
// is not waited for); a signal neither ends the wait early nor loses it. Returns how many
// it read, 0 when nothing came in time, or nothing at the end of the file or on an error.
std::optional<std::size_t> readReady(int fd, void* buffer, std::size_t size, int timeoutMs);

// The same at `offset`, leaving the file position alone.
std::optional<std::size_t> readSomeAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// Whether `fd` is an open descriptor of this process.
bool isOpenDescriptor(int fd);

// "what: the system's reason" for the errno value `error`.
std::string systemMessage(std::string_view what, int error);

}  // namespace host
