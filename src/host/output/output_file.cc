#include "host/output/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "console/shown_text.h"

namespace host {

namespace {

// Tries for a temporary name of its own before giving up.
constexpr int kTemporaryAttempts = 100;
// How much of the target's name a temporary name carries, so that a leftover can be told
// apart; short enough that every temporary name fits the system's limit on a name.
constexpr std::size_t kTemporaryStem = 32;

std::string message(const std::string& name, std::string_view what, int error) {
  std::string text = console::shownText(name) + ": " + std::string(what);
  if (error != 0) text += std::string(what.empty() ? "" : ": ") + std::strerror(error);
  return text;
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino};
}

// A name in the target's folder for the finished file before it takes the target's place:
// hidden, short whatever the target's length, and this process's own.
std::string temporaryName(const std::string& base, int attempt) {
  return "." + base.substr(0, kTemporaryStem) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(attempt) + ".tmp";
}

// A descriptor's file as this process's own path, for the calls that take only paths.
// It works only where /proc is mounted.
std::string descriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Whether descriptorPath(fd) reaches the file open on `fd`, as giving an unnamed file its
// name at the end needs: not without /proc.
bool reachableByPath(int fd) {
  struct stat byPath {};
  struct stat opened {};
  return ::stat(descriptorPath(fd).c_str(), &byPath) == 0 && ::fstat(fd, &opened) == 0 &&
         byPath.st_dev == opened.st_dev && byPath.st_ino == opened.st_ino;
}

int connectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return -1;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return -1;
  }
  return fd.release();
}

// Why a descriptor cannot take the output, or nothing when it can.
std::optional<std::string> descriptorRefusal(int fd, const OutputRules& rules) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return std::string(std::strerror(errno));
  if ((flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY) {
    return "descriptor " + std::to_string(fd) + " is open for reading only";
  }
  if (rules.binary && ::isatty(fd)) {
    return std::string(fd == STDOUT_FILENO ? "standard output" : "it") +
           " is a terminal, which binary data would garble; redirect it to a file or a pipe, "
           "or name a file";
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(const std::string& name, const OutputRules& rules,
                                             std::string* err) {
  if (name.empty()) {
    if (err) *err = "an empty file name";
    return nullptr;
  }
  OutputPlace place;
  if (name == "-") {
    place.descriptor = STDOUT_FILENO;
  } else if (!resolveOutputPlace(name, &place, err)) {
    return nullptr;
  }
  if (place.descriptor >= 0) return openDescriptor(name, place.descriptor, rules, err);
  auto file = openByName(name, place, rules, err);
  if (!file) return nullptr;
  struct stat folderStatus {};
  if (::fstat(place.folder.get(), &folderStatus) == 0) {
    file->folderIdentity_ = identityOf(folderStatus);
  }
  file->base_ = place.base;
  file->folder_ = std::move(place.folder);
  return file;
}

std::unique_ptr<OutputFile> OutputFile::openDescriptor(const std::string& name, int descriptor,
                                                       const OutputRules& rules, std::string* err) {
  auto refuse = [&](std::string_view what, int error) {
    if (err) *err = message(name, what, error);
    return nullptr;
  };
  if (descriptor == STDOUT_FILENO && rules.standardOutputClosed) {
    return refuse("standard output is closed", 0);
  }
  if (const auto why = descriptorRefusal(descriptor, rules)) return refuse(*why, 0);
  const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return refuse("", errno);
  std::unique_ptr<OutputFile> file(new OutputFile(name, Kind::InPlace, UniqueFd(fd)));
  file->standardOutput_ = descriptor == STDOUT_FILENO;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    file->existing_ = identityOf(st);
    file->stream_ = S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode);
    file->setReader(st);
  }
  return file;
}

std::unique_ptr<OutputFile> OutputFile::openByName(const std::string& name,
                                                   const OutputPlace& place,
                                                   const OutputRules& rules, std::string* err) {
  auto refuse = [&](std::string_view what, int error) {
    if (err) *err = message(name, what, error);
    return nullptr;
  };
  const int dir = place.folder.get();
  const char* base = place.base.c_str();
  const struct stat& st = place.status;
  if (!place.exists) return openTemporary(name, place, err);
  if (!S_ISREG(st.st_mode)) {
    // A device, a FIFO or a socket: written where it is.
    // A socket is reached by a path: through the folder opened, or without /proc by the
    // path the links led to.
    const std::string socketFolder =
        ::access(descriptorPath(dir).c_str(), F_OK) == 0 ? descriptorPath(dir) : place.folderShown;
    const int fd = S_ISSOCK(st.st_mode)
                       ? connectSocket(socketFolder + "/" + place.base)
                       : ::openat(dir, base, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return refuse("cannot open", errno);
    std::unique_ptr<OutputFile> file(new OutputFile(name, Kind::InPlace, UniqueFd(fd)));
    file->stream_ = S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode);
    file->setReader(st);
    if (const auto why = descriptorRefusal(fd, rules)) return refuse(*why, 0);
    if (!S_ISSOCK(st.st_mode) && !file->isFile(st)) return refuse("changed while it was opened", 0);
    return file;
  }
  if (::faccessat(dir, base, W_OK, AT_EACCESS) != 0) return refuse("cannot write", errno);
  const bool othersFile = st.st_uid != ::geteuid() && ::geteuid() != 0;
  if (!othersFile && ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0) {
    return openTemporary(name, place, err);
  }
  // Someone else's file that this process may write (a replacement would be this process's
  // own), or one in a folder it may not add to: the file itself is written, as cp does,
  // keeping its owner and mode.
  const int fd = ::openat(dir, base, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return refuse("cannot open", errno);
  std::unique_ptr<OutputFile> file(new OutputFile(name, Kind::Overwrite, UniqueFd(fd)));
  if (!file->isFile(st)) return refuse("changed while it was opened", 0);
  return file;
}

// Starts the file that takes the target's place on commit, in the target's folder.
std::unique_ptr<OutputFile> OutputFile::openTemporary(const std::string& name,
                                                      const OutputPlace& place, std::string* err) {
  const int dir = place.folder.get();
  std::unique_ptr<OutputFile> file(new OutputFile(name, Kind::Atomic, UniqueFd()));
  // An unnamed file: nothing is left behind if the run is cut short. 0666, so that the
  // umask decides the mode of a new file as for any other.
  int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 && !reachableByPath(fd)) {
    // Without /proc it could never be given its name.
    ::close(fd);
    fd = -1;
    errno = EOPNOTSUPP;
  }
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files, or a system without /proc: a named one beside
    // the target.
    for (int attempt = 0; fd < 0 && attempt < kTemporaryAttempts; ++attempt) {
      file->tempName_ = temporaryName(place.base, attempt);
      fd = ::openat(dir, file->tempName_.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) file->tempName_.clear();
  }
  if (fd < 0) {
    if (err) {
      *err = message(
          name, "cannot create a file in folder " + console::shownText(place.folderShown), errno);
    }
    return nullptr;
  }
  file->fd_.reset(fd);
  if (place.exists) {
    // The replacement keeps what the file was: its permissions, and its owner where this
    // process may give it one (root).
    const struct stat& st = place.status;
    ::fchmod(fd, st.st_mode & 07777);
    if (::geteuid() == 0) {
      if (::fchown(fd, st.st_uid, st.st_gid) == 0) ::fchmod(fd, st.st_mode & 07777);
    }
    file->existing_ = identityOf(st);
  }
  return file;
}

// Whether the file opened by name is the one the name was found to be a moment before;
// if so, the output is that file.
bool OutputFile::isFile(const struct stat& found) {
  struct stat opened {};
  if (::fstat(fd_.get(), &opened) != 0 || !(identityOf(opened) == identityOf(found))) {
    return false;
  }
  existing_ = identityOf(found);
  return true;
}

OutputFile::OutputFile(std::string name, Kind kind, UniqueFd fd)
    : name_(std::move(name)), kind_(kind), fd_(std::move(fd)) {}

OutputFile::~OutputFile() {
  if (!tempName_.empty()) ::unlinkat(folder_.get(), tempName_.c_str(), 0);
}

bool OutputFile::fail(std::string_view what, int error, std::string* err) const {
  if (err) *err = message(name_, what, error);
  return false;
}

bool OutputFile::write(std::string_view bytes, std::string* err) {
  if (committed_) return fail("written after it was closed", 0, err);
  if (kind_ == Kind::Overwrite) {
    // Kept until the commit, when the file's room for all of it is made first.
    try {
      pending_.append(bytes);
    } catch (const std::bad_alloc&) {
      if (err) *err = notWrittenForMemory(*this);
      return false;
    }
    return true;
  }
  if (reader_ != Reader::None) return writeToReader(bytes, err);
  std::string why;
  if (writeAll(fd_.get(), bytes, &why)) return true;
  if (err) *err = console::shownText(name_) + ": cannot write: " + why;
  return false;
}

void OutputFile::setReader(const struct stat& st) {
  if (S_ISSOCK(st.st_mode)) reader_ = Reader::Socket;
  if (S_ISFIFO(st.st_mode)) reader_ = Reader::Pipe;
}

// Each piece is one that the reader's side has room for, so that no write waits in the
// kernel: a socket's is sent without waiting, a pipe's is at most PIPE_BUF bytes, which a
// pipe with room takes whole. Between pieces the wait for room is bounded.
bool OutputFile::writeToReader(std::string_view bytes, std::string* err) {
  auto stalled = [&] {
    stalled_ = true;
    if (err) {
      *err = console::shownText(name_) + ": cannot write: its reader took nothing for " +
             std::to_string(kMostReaderStallSeconds) + " s; the rest is not written";
    }
    return false;
  };
  if (stalled_) return stalled();
  while (!bytes.empty()) {
    pollfd room{fd_.get(), POLLOUT, 0};
    const int ready = ::poll(&room, 1, kMostReaderStallSeconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return stalled();
    ssize_t taken = 0;
    if (reader_ == Reader::Socket) {
      taken = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      taken = ::write(fd_.get(), bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    }
    if (taken < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (taken < 0) return fail("cannot write", errno, err);
    bytes.remove_prefix(static_cast<std::size_t>(taken));
  }
  return true;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes, std::string* err) {
  return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), err);
}

bool OutputFile::commit(std::string* err) {
  if (committed_) return true;
  committed_ = true;
  if (kind_ == Kind::InPlace) {
    // A device or a pipe has nothing to flush that fsync would take; a disk file does.
    const int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) return fail("cannot write", errno, err);
    return true;
  }
  if (kind_ == Kind::Overwrite && !overwrite(err)) return false;
  if (::fsync(fd_.get()) != 0) return fail("cannot write", errno, err);
  if (kind_ == Kind::Overwrite) {
    const int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) return fail("cannot write", errno, err);
    return true;
  }
  return placeTemporary(err);
}

// Writes the new contents over the file's old ones. The file system's room for all of them
// is made first, and a file-size limit checked, so that a full disk or the limit leaves
// the old contents as they were instead of cut off at the first block that did not fit;
// where the file system cannot reserve room (it has no fallocate) the bytes are written
// all the same.
bool OutputFile::overwrite(std::string* err) {
  const int fd = fd_.get();
  struct stat old {};
  if (::fstat(fd, &old) != 0) return fail("cannot write", errno, err);
  const auto size = static_cast<off_t>(pending_.size());
  // Room made beyond the end is not held against a file-size limit; the writes would be.
  rlimit fileSize{};
  if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(size) > fileSize.rlim_cur) {
    return fail("cannot write", EFBIG, err);
  }
  if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS) {
      // What was reserved beyond the old end goes again.
      ::ftruncate(fd, old.st_size);
      return fail("cannot write", error, err);
    }
  }
  std::string why;
  if (!writeAllAt(fd, pending_, 0, &why)) {
    if (err) *err = console::shownText(name_) + ": cannot write: " + why;
    return false;
  }
  std::string().swap(pending_);
  // What was longer than the new contents goes.
  if (::ftruncate(fd, size) != 0) return fail("cannot write", errno, err);
  return true;
}

// Puts the finished temporary file in the target's place in one rename, both names in the
// folder opened at the start.
bool OutputFile::placeTemporary(std::string* err) {
  const int dir = folder_.get();
  if (tempName_.empty()) {
    // An unnamed file gets a name beside the target first (linkat cannot replace a file).
    const std::string self = descriptorPath(fd_.get());
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      const std::string candidate = temporaryName(base_, attempt);
      if (::linkat(AT_FDCWD, self.c_str(), dir, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        tempName_ = candidate;
        break;
      }
      if (errno != EEXIST) return fail("cannot write", errno, err);
    }
    if (tempName_.empty()) return fail("cannot write", EEXIST, err);
  }
  const int fd = fd_.release();
  const bool closed = ::close(fd) == 0 || errno == EINTR;
  const int closeError = errno;
  if (!closed || ::renameat(dir, tempName_.c_str(), dir, base_.c_str()) != 0) {
    const int error = closed ? errno : closeError;
    ::unlinkat(dir, tempName_.c_str(), 0);
    tempName_.clear();
    return fail(closed ? "cannot replace the file" : "cannot write", error, err);
  }
  tempName_.clear();
  return true;
}

namespace {
constexpr std::string_view kNotWrittenForMemory = ": not written: out of memory";
}  // namespace

std::string notWrittenForMemory(const OutputFile& out) {
  return console::shownText(out.name()) + std::string(kNotWrittenForMemory);
}

bool isOutOfMemoryReport(std::string_view report) {
  return report.ends_with(kNotWrittenForMemory);
}

}  // namespace host
