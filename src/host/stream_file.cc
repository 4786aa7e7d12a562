/*
 * Makes a stream readable as a disk file: its content is first copied to a temporary file where
 * needed, and a reader then keeps its own position in the descriptor. The reader does not close
 * the descriptor, which must stay open as long as the reader is used.
 */
#include "host/stream_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "host/host_disk.h"

namespace host {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

class DescriptorFile : public pc::DiskFile {
 public:
  DescriptorFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    const auto n = readSomeAt(fd_, buffer, size, position_);
    if (!n) {
      error = diskErrorFor(errno);
      return 0;
    }
    position_ += *n;
    return *n;
  }
  std::uint64_t size() const override { return size_; }

 private:
  int fd_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

}  // namespace

UniqueFd copyToTemporaryFile(int fd, pc::DiskError& error) {
  UniqueFd copy;
  if (std::FILE* file = std::tmpfile()) {
    // The duplicate keeps the unnamed file alive after fclose; its number is at least 3, clear of
    // the standard streams.
    copy.reset(::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 3));
    std::fclose(file);
  }
  int failure = copy.valid() ? 0 : errno;
  std::array<char, kPiece> piece;
  // n starts at 1 only to enter the loop; a read of 0 bytes, the end of the input, stops it.
  for (std::size_t n = 1; failure == 0 && n != 0;) {
    const auto got = readSome(fd, piece.data(), piece.size());
    n = got.value_or(0);
    if (!got || !writeAll(copy.get(), std::string_view(piece.data(), n), nullptr)) failure = errno;
  }
  error = failure == 0 ? pc::DiskError::None : diskErrorFor(failure);
  if (failure != 0) copy.reset();
  return copy;
}

std::unique_ptr<pc::DiskFile> readFromStart(int fd) {
  struct stat st {};
  // If fstat fails the size is given as 0, with no error reported.
  const std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::make_unique<DescriptorFile>(fd, size);
}

}  // namespace host
