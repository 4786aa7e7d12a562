#include "host/posix/host_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "host/posix/posix_io.h"
#include "pc/dos_name.h"

namespace host {

namespace {

// The names in the open folder `dir`, in its own order; false when it cannot be listed.
bool listFolder(int dir, std::vector<std::string>& names) {
  const int copy = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return false;
  DIR* listing = ::fdopendir(copy);
  if (listing == nullptr) {
    ::close(copy);
    return false;
  }
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  return true;
}

// The entry of folder `dir` that the DOS name `name` opens. A folder that may be entered
// but not listed finds the exact name only. When nothing is found, `error` says why, with
// `notFound` for a name that is simply not there.
std::optional<std::string> findEntry(int dir, const std::string& name, pc::DiskError notFound,
                                     pc::DiskError& error) {
  struct stat st {};
  const bool exact = ::fstatat(dir, name.c_str(), &st, 0) == 0;
  const int exactError = errno;
  bool listed = false;
  auto found = pc::findDosName(name, exact, [&] {
    std::vector<std::string> names;
    listed = listFolder(dir, names);
    return names;
  });
  if (!found) error = listed || exactError == ENOENT ? notFound : diskErrorFor(exactError);
  return found;
}

// A folder opened as a place to look names up in, which needs no right to list it.
UniqueFd openFolder(int dir, const char* name) {
  return UniqueFd(::openat(dir, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::vector<std::string> splitFolders(std::string_view name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto slash = name.find('\\', start);
    const auto part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

class HostFile : public pc::DiskFile {
 public:
  HostFile(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  std::size_t read(std::uint8_t* buffer, std::size_t size, pc::DiskError& error) override {
    if (const auto n = readSome(fd_.get(), buffer, size)) return *n;
    error = diskErrorFor(errno);
    return 0;
  }
  std::uint64_t size() const override { return size_; }

 private:
  UniqueFd fd_;
  std::uint64_t size_;
};

// Opens `name` in folder `dir` for reading; only a regular file opens.
std::unique_ptr<pc::DiskFile> openRegularFile(int dir, const std::string& name,
                                              pc::DiskError& error) {
  // Non-blocking, so that a FIFO or a device cannot stall the open; such files are refused.
  UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    error = diskErrorFor(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    error = diskErrorFor(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    error = pc::DiskError::AccessDenied;
    return nullptr;
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  error = pc::DiskError::None;
  return std::make_unique<HostFile>(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

}  // namespace

pc::DiskError diskErrorFor(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return pc::DiskError::FileNotFound;
    case ENOTDIR:
    case ELOOP:
      return pc::DiskError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return pc::DiskError::AccessDenied;
    case EMFILE:
    case ENFILE:
      return pc::DiskError::TooManyOpenFiles;
    case ENAMETOOLONG:
      return pc::DiskError::BadName;
    case ENOMEM:
      return pc::DiskError::OutOfMemory;
    default:
      return pc::DiskError::DriveNotReady;
  }
}

HostDisk::HostDisk(std::string folder) : folder_(std::move(folder)) {}

std::unique_ptr<pc::DiskFile> HostDisk::open(std::string_view name, pc::DiskError& error) {
  UniqueFd dir = openFolder(AT_FDCWD, folder_.c_str());
  if (!dir.valid()) {
    error = diskErrorFor(errno);
    return nullptr;
  }
  const auto parts = splitFolders(name);
  if (parts.empty()) {
    error = pc::DiskError::BadName;
    return nullptr;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto entry = findEntry(dir.get(), parts[i], pc::DiskError::PathNotFound, error);
    if (!entry) return nullptr;
    UniqueFd next = openFolder(dir.get(), entry->c_str());
    if (!next.valid()) {
      error =
          errno == ENOENT || errno == ENOTDIR ? pc::DiskError::PathNotFound : diskErrorFor(errno);
      return nullptr;
    }
    dir = std::move(next);
  }
  const auto entry = findEntry(dir.get(), parts.back(), pc::DiskError::FileNotFound, error);
  if (!entry) return nullptr;
  return openRegularFile(dir.get(), *entry, error);
}

std::optional<std::string> lookUpEntry(int dir, const std::string& name) {
  pc::DiskError error = pc::DiskError::None;
  return findEntry(dir, name, pc::DiskError::FileNotFound, error);
}

std::unique_ptr<pc::DiskFile> openHostFile(const std::string& path, pc::DiskError& error) {
  return openRegularFile(AT_FDCWD, path, error);
}

}  // namespace host
