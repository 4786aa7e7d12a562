/*
 * Wraps the read and write system calls so that a signal or a descriptor that would block is not
 * taken for a failure: the call is repeated, after a poll where it has to wait. The writers share
 * the loop in writeEach and differ in the system call they hand it and in how they report its
 * result. The readers each have a loop of their own and return after the first read that succeeds.
 */
#include "host/posix/posix_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace host {

namespace {

// Waits until `fd` takes more bytes; false when waiting itself failed.
bool waitWritable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  for (;;) {
    // An error or hang-up on the descriptor ends the wait too; the write that follows then reports
    // it.
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool wouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until `fd` has bytes or its end; false when waiting itself failed.
bool waitReadable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Shared by every form: writes until done, `write` being the one system call that moves
// bytes. Returns 0, or the errno value of the failure (EIO for a write that took nothing).
template <typename Write>
int writeEach(int fd, const char* bytes, std::size_t size, Write write) {
  while (size > 0) {
    const ssize_t n = write(bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && wouldBlock(errno)) {
      if (!waitWritable(fd)) return errno;
      continue;
    }
    if (n < 0) return errno;
    // Without this, a write that takes nothing would be repeated for ever.
    if (n == 0) return EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

void UniqueFd::reset(int fd) {
  // When a UniqueFd is moved onto itself, release() has already made fd_ -1, so nothing is closed
  // here and the same descriptor is put back.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool writeAll(int fd, std::string_view bytes, std::string* err) {
  const int error =
      writeEach(fd, bytes.data(), bytes.size(),
                [fd](const char* data, std::size_t n) { return ::write(fd, data, n); });
  if (error == 0) return true;
  if (err) *err = std::strerror(error);
  return false;
}

bool writeAllAt(int fd, std::string_view bytes, std::uint64_t offset, std::string* err) {
  const char* start = bytes.data();
  const int error = writeEach(fd, bytes.data(), bytes.size(), [&](const char* data, std::size_t n) {
    // The difference is what has been written so far: from offset 100, after a write of 4 bytes,
    // the next goes to 104.
    return ::pwrite(fd, data, n,
                    static_cast<off_t>(offset + static_cast<std::uint64_t>(data - start)));
  });
  if (error == 0) return true;
  if (err) *err = std::strerror(error);
  return false;
}

std::optional<std::size_t> readSome(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (!wouldBlock(errno) || !waitReadable(fd)) return std::nullopt;
  }
}

std::optional<std::size_t> readReady(int fd, void* buffer, std::size_t size, int timeoutMs) {
  // Fixed once, so that a repeated wait gets only the time left: of 100 ms, a signal after 30
  // leaves about 70.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd in{fd, POLLIN, 0};
    // Held at 0 or more, since poll takes a negative timeout as no limit; at 0 it still looks
    // once.
    const int ready = ::poll(&in, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::nullopt;
    if (ready == 0) return 0;
    if ((in.revents & POLLIN) == 0) return std::nullopt;  // hung up, or not readable at all
    const ssize_t n = ::read(fd, buffer, size);
    if (n > 0) return static_cast<std::size_t>(n);
    // The end of the file cannot be returned as 0, which already means that nothing came in time.
    if (n == 0) return std::nullopt;
    // Another reader may have taken the bytes since the poll; the wait then goes on until the
    // deadline.
    if (errno != EINTR && !wouldBlock(errno)) return std::nullopt;
  }
}

std::optional<std::size_t> readSomeAt(int fd, void* buffer, std::size_t size,
                                      std::uint64_t offset) {
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (!wouldBlock(errno) || !waitReadable(fd)) return std::nullopt;
  }
}

bool writeAllFromSignal(int fd, const char* bytes, std::size_t size) {
  // The handler may have interrupted code that is about to look at errno.
  const int saved = errno;
  const int error = writeEach(
      fd, bytes, size, [fd](const char* data, std::size_t n) { return ::write(fd, data, n); });
  errno = saved;
  return error == 0;
}

bool isOpenDescriptor(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

std::string systemMessage(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace host
