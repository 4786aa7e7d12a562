#include "host/output_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace host {

namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string message(const std::string& name, std::string_view what, int error) {
  std::string text = name + ": " + std::string(what);
  if (error != 0) text += std::string(what.empty() ? "" : ": ") + std::strerror(error);
  return text;
}

// The descriptor number a name such as /dev/stdout, /dev/fd/1 or /proc/self/fd/1 stands for
// (the first is a link to the last), or -1.
int descriptorNamed(const std::string& path) {
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) continue;
    const std::string digits = path.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    return std::stoi(digits);
  }
  return -1;
}

// Follows `name` through symbolic links to the file that is written, which need not exist
// yet (a link that points at a new name). A name of one of this process's descriptors
// stops there with `descriptor` set: that descriptor is written, not the file behind it.
// False with errno set on a broken path.
bool followLinks(const std::string& name, std::string& target, int& descriptor) {
  target = name;
  for (int links = 0;; ++links) {
    descriptor = descriptorNamed(target);
    if (descriptor >= 0) return true;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    const std::string link(buffer, static_cast<std::size_t>(n));
    target = link.front() == '/' ? link : folderOf(target) + "/" + link;
  }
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

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(const std::string& name, std::string* err) {
  auto refuse = [&](std::string text) {
    if (err) *err = std::move(text);
    return nullptr;
  };
  if (name.empty()) return refuse("an empty file name");
  if (name == "-") {
    auto file = std::unique_ptr<OutputFile>(
        new OutputFile(name, name, Kind::InPlace, UniqueFd(STDOUT_FILENO), false));
    file->standardOutput_ = true;
    return file;
  }
  std::string target;
  int descriptor = -1;
  if (!followLinks(name, target, descriptor)) return refuse(message(name, "", errno));
  if (descriptor >= 0) {
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return refuse(message(name, "", errno));
    auto file = std::unique_ptr<OutputFile>(
        new OutputFile(name, target, Kind::InPlace, UniqueFd(fd), true));
    file->standardOutput_ = descriptor == STDOUT_FILENO;
    return file;
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return refuse(message(name, "is a folder", 0));

  if (exists && !S_ISREG(st.st_mode)) {
    // A device, a FIFO or a socket: written where it is.
    const int fd = S_ISSOCK(st.st_mode) ? connectSocket(target)
                                        : ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(message(name, "cannot open", errno));
    return std::unique_ptr<OutputFile>(
        new OutputFile(name, target, Kind::InPlace, UniqueFd(fd), true));
  }

  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return refuse(message(name, "cannot write", errno));
  }
  const std::string folder = folderOf(target);
  const bool othersFile = st.st_uid != ::geteuid() && ::geteuid() != 0;
  if (exists &&
      (othersFile || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)) {
    // Someone else's file that this process may write (a replacement would be this
    // process's own), or one in a folder it may not add to: the file itself is written,
    // as cp does, keeping its owner and mode.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(message(name, "cannot open", errno));
    return std::unique_ptr<OutputFile>(
        new OutputFile(name, target, Kind::Overwrite, UniqueFd(fd), true));
  }

  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return refuse(message(name, "no folder " + folder, 0));
  // An unnamed file in the target's folder: nothing is left behind if the run is cut short.
  // 0666, so that the umask decides the mode of a new file as for any other.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  std::string tempPath;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a named one beside the target.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      tempPath = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    return refuse(message(name, "cannot create a file in folder " + folder, errno));
  }
  if (exists) {
    // The replacement keeps what the file was: its permissions, and its owner where this
    // process may give it one (root).
    ::fchmod(fd, st.st_mode & 07777);
    if (::geteuid() == 0) {
      if (::fchown(fd, st.st_uid, st.st_gid) == 0) ::fchmod(fd, st.st_mode & 07777);
    }
  }
  auto file =
      std::unique_ptr<OutputFile>(new OutputFile(name, target, Kind::Atomic, UniqueFd(fd), true));
  file->tempPath_ = tempPath;
  return file;
}

OutputFile::OutputFile(std::string name, std::string target, Kind kind, UniqueFd fd, bool owned)
    : name_(std::move(name)),
      target_(std::move(target)),
      kind_(kind),
      fd_(std::move(fd)),
      owned_(owned) {}

OutputFile::~OutputFile() {
  if (!owned_) fd_.release();
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool OutputFile::fail(std::string_view what, int error, std::string* err) const {
  if (err) *err = message(name_, what, error);
  return false;
}

bool OutputFile::write(std::string_view bytes, std::string* err) {
  if (committed_) return fail("written after it was closed", 0, err);
  std::string why;
  if (writeAll(fd_.get(), bytes, &why)) return true;
  if (err) *err = name_ + ": cannot write: " + why;
  return false;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes, std::string* err) {
  return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), err);
}

bool OutputFile::commit(std::string* err) {
  if (committed_) return true;
  committed_ = true;
  if (kind_ == Kind::InPlace) {
    // A device or a pipe has nothing to flush that fsync would take; a disk file does.
    if (owned_) {
      const int fd = fd_.release();
      if (::close(fd) != 0 && errno != EINTR) return fail("cannot write", errno, err);
    }
    return true;
  }
  if (kind_ == Kind::Overwrite) {
    // What was longer than the new contents goes.
    const off_t written = ::lseek(fd_.get(), 0, SEEK_CUR);
    if (written < 0 || ::ftruncate(fd_.get(), written) != 0) {
      return fail("cannot write", errno, err);
    }
  }
  if (::fsync(fd_.get()) != 0) return fail("cannot write", errno, err);
  if (kind_ == Kind::Overwrite) {
    const int fd = fd_.release();
    if (::close(fd) != 0 && errno != EINTR) return fail("cannot write", errno, err);
    return true;
  }
  return placeTemporary(err);
}

// Puts the finished temporary file in the target's place in one rename.
bool OutputFile::placeTemporary(std::string* err) {
  if (tempPath_.empty()) {
    // An unnamed file gets a name beside the target first (linkat cannot replace a file).
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string path =
          target_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        tempPath_ = path;
        break;
      }
      if (errno != EEXIST) return fail("cannot write", errno, err);
    }
    if (tempPath_.empty()) return fail("cannot write", EEXIST, err);
  }
  const int fd = fd_.release();
  const bool closed = ::close(fd) == 0 || errno == EINTR;
  const int closeError = errno;
  if (!closed || ::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    const int error = closed ? errno : closeError;
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return fail(closed ? "cannot replace the file" : "cannot write", error, err);
  }
  tempPath_.clear();
  return true;
}

}  // namespace host
