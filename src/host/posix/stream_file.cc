/*
 * Gives a descriptor the form of disk files in two ways. A StreamDisk reads forward only: its
 * files share one Reading, so each goes on where the last one stopped. copyToTemporaryFile and
 * copyMore instead put the stream into a file that can be read at any offset, as readFromStart's
 * DescriptorFile does. Neither Reading nor DescriptorFile closes its descriptor, so the caller
 * must keep it open while they are in use.
 */
#include "host/posix/stream_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "host/posix/host_disk.h"

namespace host {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

class DescriptorFile : public pc::DiskFile {
 public:
  DescriptorFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    // Reads at its own position, so several of these on one descriptor do not disturb each other.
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

// What the files of a StreamDisk share: the stream, read a piece at a time, and the last
// byte handed out.
class StreamDisk::Reading {
 public:
  Reading(int fd, std::uint64_t limit) : fd_(fd), limit_(limit) {}

  // The next byte for a file; a file's first read first gives the last byte again.
  std::size_t read(std::uint8_t* buffer, bool again, pc::DiskError& error) {
    // The repeated byte moves neither at_ nor handedOut_, so it does not count towards the limit.
    // With no last byte, the file starts with a fresh one.
    if (again && last_) {
      *buffer = *last_;
      return 1;
    }
    // Cleared before the read, so that after the end, the limit or an error the next file is not
    // given an old byte.
    last_.reset();
    if (handedOut_ == limit_) {
      // Reaching the limit is a cut only if the stream has more: with a limit of 5, a stream of 5
      // bytes is whole and one of 6 is cut short. Finding out may take one more read of the
      // descriptor.
      cutShort_ = !ended_ && (at_ < piece_.size() || fill(error));
      return 0;
    }
    if (at_ == piece_.size() && !fill(error)) return 0;
    last_ = piece_[at_++];
    ++handedOut_;
    *buffer = *last_;
    return 1;
  }
  bool cutShort() const { return cutShort_; }

 private:
  bool fill(pc::DiskError& error) {
    if (ended_) return false;
    piece_.resize(kPiece);
    const auto n = readSome(fd_, piece_.data(), piece_.size());
    if (!n) error = diskErrorFor(errno);
    piece_.resize(n.value_or(0));
    at_ = 0;
    // A failed read leaves the piece empty as the end does, so either one stops all further
    // reading of the descriptor.
    ended_ = piece_.empty();
    return !ended_;
  }

  int fd_;
  std::uint64_t limit_;
  std::vector<std::uint8_t> piece_;
  std::size_t at_ = 0;
  std::uint64_t handedOut_ = 0;
  std::optional<std::uint8_t> last_;
  bool ended_ = false;
  bool cutShort_ = false;
};

// One file of a StreamDisk: the stream from where the last file stopped.
class StreamDisk::File : public pc::DiskFile {
 public:
  explicit File(std::shared_ptr<Reading> reading) : reading_(std::move(reading)) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    // Returns before first_ is used up, so an empty read does not cost the file its repeated byte.
    if (size == 0) return 0;
    // Gives at most one byte a call, whatever size asks for.
    const std::size_t n = reading_->read(buffer, first_, error);
    first_ = false;
    return n;
  }
  // Not known before the stream ends.
  std::uint64_t size() const override { return 0; }

 private:
  std::shared_ptr<Reading> reading_;
  bool first_ = true;
};

StreamDisk::StreamDisk(int fd, std::uint64_t limit)
    : reading_(std::make_shared<Reading>(fd, limit)) {}

StreamDisk::~StreamDisk() = default;

std::unique_ptr<pc::DiskFile> StreamDisk::open(std::string_view, pc::DiskError& error) {
  error = pc::DiskError::None;
  return std::make_unique<File>(reading_);
}

bool StreamDisk::cutShort() const {
  return reading_->cutShort();
}

UniqueFd copyToTemporaryFile(int fd, pc::DiskError& error, std::uint64_t limit) {
  UniqueFd copy;
  if (std::FILE* file = std::tmpfile()) {
    // The duplicate keeps the unnamed file alive after fclose, and starting at 3 keeps it off the
    // standard descriptors.
    copy.reset(::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 3));
    std::fclose(file);
  }
  if (!copy.valid()) {
    error = diskErrorFor(errno);
    return copy;
  }
  if (!copyMore(fd, copy.get(), limit, error)) copy.reset();
  return copy;
}

bool copyMore(int fd, int copy, std::uint64_t limit, pc::DiskError& error) {
  std::array<char, kPiece> piece;
  int failure = 0;
  for (std::uint64_t left = limit; failure == 0 && left > 0;) {
    // Never asks for more than is left, so bytes past the limit stay in the stream: a limit of
    // 100000 allows 65536, then at most 34464.
    const auto got = readSome(
        fd, piece.data(), static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), left)));
    const std::size_t n = got.value_or(0);
    // After a failed read the write is not tried, so errno is still the read's.
    if (!got || !writeAll(copy, std::string_view(piece.data(), n), nullptr)) failure = errno;
    if (n == 0) break;
    left -= n;
  }
  error = failure == 0 ? pc::DiskError::None : diskErrorFor(failure);
  return failure == 0;
}

std::unique_ptr<pc::DiskFile> readFromStart(int fd) {
  struct stat st {};
  const std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::make_unique<DescriptorFile>(fd, size);
}

}  // namespace host
