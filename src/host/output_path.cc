/*
 * Turns an output name into the folder that holds it, kept as an open descriptor, plus either the
 * last part's name or the number of one of this process's own descriptors. The walk takes the name
 * one part at a time from "/" or the working folder, opening each folder relative to the one
 * before and putting a link's target in the queue in place of the link. A text form of the folder
 * runs alongside, for messages and for recognising the descriptor folders under /proc.
 */
#include "host/output_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

namespace host {

namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// With O_NOFOLLOW, a part that becomes a link after it was examined makes the open fail instead of
// leading the walk elsewhere.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool fail(const std::string& name, const std::string& what, int error, std::string* err) {
  if (err) {
    *err = name + ": " + what;
    if (error != 0) *err += std::string(what.empty() ? "" : ": ") + std::strerror(error);
  }
  return false;
}

// The parts of a path, without the empty ones and ".", in order.
std::deque<std::string> partsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  // "a//b/" gives "a" and "b", and "/" gives nothing. A trailing slash leaves no trace in the
  // result, so callers that care test for it themselves.
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string::npos ? path.size() : slash;
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

std::string joined(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  return folder == "/" ? "/" + part : folder + "/" + part;
}

// Works on the text alone: "a/b" gives "a", "a" gives "", "" gives ".." and ".." gives "../..".
// This agrees with the real parent because links are expanded before they reach the text.
std::string parentOf(const std::string& folder) {
  if (folder == "/") return folder;
  const auto slash = folder.rfind('/');
  if (folder.empty() || folder.substr(slash == std::string::npos ? 0 : slash + 1) == "..") {
    return joined(folder, "..");
  }
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : folder.substr(0, slash);
}

// The kernel's protected-links rule: in a sticky folder that everyone may write to, a link
// is followed only by its owner, or when it belongs to the folder's owner.
bool mayFollow(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

bool isNumber(const std::string& text) {
  // Nine digits at most, so that std::stoi cannot overflow an int.
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// The folder that lists this process's own descriptors, or one of its threads', as the
// links of /dev/fd, /proc/self and /proc/thread-self lead to it.
bool isOwnDescriptorFolder(const std::string& folder) {
  const std::string own = "/proc/" + std::to_string(::getpid());
  if (folder == own + "/fd") return true;
  const std::string task = own + "/task/";
  if (folder.rfind(task, 0) != 0 || !folder.ends_with("/fd")) return false;
  return isNumber(folder.substr(task.size(), folder.size() - task.size() - 3));
}

}  // namespace

// The name must not be empty. `place` is written only once the walk has succeeded, so a failure
// leaves it as it was.
bool resolveOutputPlace(const std::string& name, OutputPlace* place, std::string* err) {
  if (name.back() == '/') {
    return fail(name, "names a folder (it ends in /), not a file", 0, err);
  }
  const bool absolute = name.front() == '/';
  UniqueFd folder(::open(absolute ? "/" : ".", kFolderFlags));
  if (!folder.valid()) return fail(name, "", errno, err);
  std::string shown = absolute ? "/" : "";
  std::deque<std::string> parts = partsOf(name);
  if (parts.empty()) return fail(name, "is a folder", 0, err);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.front();
    parts.pop_front();
    const bool last = parts.empty();
    // Tested before the part is examined, since the entry is itself a link and would otherwise be
    // followed to the file behind the descriptor.
    if (last && isOwnDescriptorFolder(shown) && isNumber(part)) {
      place->descriptor = std::stoi(part);
      break;
    }
    if (part == "..") {
      if (last) return fail(name, "is a folder", 0, err);
      UniqueFd up(::openat(folder.get(), "..", kFolderFlags));
      if (!up.valid()) return fail(name, "", errno, err);
      folder = std::move(up);
      shown = parentOf(shown);
      continue;
    }
    struct stat st {};
    if (::fstatat(folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(name, "", errno, err);
      // Only the last part may be missing; folders are not created.
      if (!last) return fail(name, "no folder " + joined(shown, part), 0, err);
      place->base = part;  // a new file
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat here {};
      if (::fstat(folder.get(), &here) != 0) return fail(name, "", errno, err);
      if (!mayFollow(here, st)) {
        return fail(name,
                    "the link " + joined(shown, part) +
                        " belongs to another user in a shared folder (sticky and writable by "
                        "all), so it is not followed",
                    0, err);
      }
      // Counted over the whole walk, so links that lead to each other end here too.
      if (++links > kMaxLinks) return fail(name, "", ELOOP, err);
      char buffer[PATH_MAX];
      const ssize_t n = ::readlinkat(folder.get(), part.c_str(), buffer, sizeof buffer);
      // An empty target is refused here because back() and front() below need at least one
      // character.
      if (n <= 0) return fail(name, "", n == 0 ? ENOENT : errno, err);
      const std::string target(buffer, static_cast<std::size_t>(n));
      if (target.back() == '/' && last) {
        return fail(name, "the link " + joined(shown, part) + " leads to a folder", 0, err);
      }
      auto more = partsOf(target);
      // For "a/l/f" with l leading to "../b", the queue becomes "..", "b", "f". A relative target
      // continues from the folder that holds the link, which is still open.
      parts.insert(parts.begin(), more.begin(), more.end());
      if (target.front() == '/') {
        folder.reset(::open("/", kFolderFlags));
        if (!folder.valid()) return fail(name, "", errno, err);
        shown = "/";
      }
      if (parts.empty()) return fail(name, "is a folder", 0, err);
      continue;
    }
    if (last) {
      if (S_ISDIR(st.st_mode)) return fail(name, "is a folder", 0, err);
      place->base = part;
      place->exists = true;
      place->status = st;
      break;
    }
    if (!S_ISDIR(st.st_mode)) return fail(name, "", ENOTDIR, err);
    UniqueFd next(::openat(folder.get(), part.c_str(), kFolderFlags));
    if (!next.valid()) return fail(name, "", errno, err);
    folder = std::move(next);
    shown = joined(shown, part);
  }
  place->folder = std::move(folder);
  place->folderShown = shown.empty() ? "." : shown;
  return true;
}

}  // namespace host
