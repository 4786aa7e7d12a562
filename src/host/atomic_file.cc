/*
 * Writes bytes to a uniquely named temporary file and renames it over the target on commit. fd_
 * shows the state: while it is open, the destructor closes and deletes the temporary file. Writes
 * must come before commit, which gives up the descriptor.
 */
#include "host/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "host/posix_io.h"

namespace host {

namespace {

std::string_view asChars(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  // Beside the target, so that the rename stays within one file system; created with
  // 0666 so the umask decides the mode as for any new file.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    tempPath_ = path_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken leads to another try, up to attempt 100; other errors end the loop
    // at once.
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) fail("cannot create a file beside");
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(tempPath_.c_str());
  }
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (!writeAll(fd_, asChars(bytes), nullptr)) fail("cannot write");
}

void AtomicFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writeAllAt(fd_, asChars(bytes), offset, nullptr)) fail("cannot write");
}

void AtomicFile::commit() {
  // Flushed before the rename, so the target's name is not given to data still waiting to be
  // written.
  if (::fsync(fd_) != 0) fail("cannot flush");
  if (::close(fd_) != 0) {
    fd_ = -1;
    ::unlink(tempPath_.c_str());
    fail("cannot write");
  }
  // From here the destructor has nothing to close or delete.
  fd_ = -1;
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    // unlink may change errno, which fail() reads to build the exception.
    const int e = errno;
    ::unlink(tempPath_.c_str());
    errno = e;
    fail("cannot replace");
  }
}

void AtomicFile::fail(const std::string& what) const {
  throw std::system_error(errno, std::generic_category(), what + " " + path_);
}

}  // namespace host
