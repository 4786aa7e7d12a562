#include "host/output/output_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "console/shown_text.h"

namespace host {

namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool fail(const std::string& name, const std::string& what, int error, std::string* err) {
  if (err) {
    *err = console::shownText(name) + ": " + what;
    if (error != 0) *err += std::string(what.empty() ? "" : ": ") + std::strerror(error);
  }
  return false;
}

// The parts of a path, without the empty ones and ".", in order.
std::deque<std::string> partsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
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

// The walk along a name's parts: the folder reached so far, and the parts still to go.
class Walk {
 public:
  Walk(const std::string& name, std::string* err) : name_(name), err_(err) {}

  bool start() {
    const bool absolute = name_.front() == '/';
    parts_ = partsOf(name_);
    if (parts_.empty()) return fail(name_, "is a folder", 0, err_);
    return restart(absolute);
  }
  bool done() const { return parts_.empty(); }
  std::string next() {
    std::string part = parts_.front();
    parts_.pop_front();
    return part;
  }
  int folder() const { return folder_.get(); }
  const std::string& shown() const { return shown_; }

  // Up to the parent of the folder reached: the real one, wherever links led.
  bool up() {
    UniqueFd parent(::openat(folder_.get(), "..", kFolderFlags));
    if (!parent.valid()) return fail(name_, "", errno, err_);
    folder_ = std::move(parent);
    shown_ = parentOf(shown_);
    return true;
  }
  bool into(const std::string& part) {
    UniqueFd next(::openat(folder_.get(), part.c_str(), kFolderFlags));
    if (!next.valid()) return fail(name_, "", errno, err_);
    folder_ = std::move(next);
    shown_ = joined(shown_, part);
    return true;
  }
  // The link `part` (`st`) of the folder reached, followed if the rule allows: its target's
  // parts come next. `last`: nothing came after the link.
  bool follow(const std::string& part, const struct stat& st, bool last) {
    struct stat here {};
    if (::fstat(folder_.get(), &here) != 0) return fail(name_, "", errno, err_);
    const std::string link = console::shownText(joined(shown_, part));
    if (!mayFollow(here, st)) {
      return fail(name_,
                  "the link " + link +
                      " belongs to another user in a shared folder (sticky and writable by all), "
                      "so it is not followed",
                  0, err_);
    }
    if (++links_ > kMaxLinks) return fail(name_, "", ELOOP, err_);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(folder_.get(), part.c_str(), buffer, sizeof buffer);
    if (n < 0) return fail(name_, "", errno, err_);
    if (n == 0 || static_cast<std::size_t>(n) == sizeof buffer) {
      return fail(name_, "", n == 0 ? ENOENT : ENAMETOOLONG, err_);
    }
    const std::string target(buffer, static_cast<std::size_t>(n));
    if (last && target.back() == '/')
      return fail(name_, "the link " + link + " leads to a folder", 0, err_);
    const auto more = partsOf(target);
    parts_.insert(parts_.begin(), more.begin(), more.end());
    if (parts_.empty()) return fail(name_, "is a folder", 0, err_);
    return target.front() != '/' || restart(true);
  }
  // What the walk found: the folder, moved into `place`.
  void finish(OutputPlace* place) {
    place->folder = std::move(folder_);
    place->folderShown = shown_.empty() ? "." : shown_;
  }

 private:
  bool restart(bool fromRoot) {
    folder_.reset(::open(fromRoot ? "/" : ".", kFolderFlags));
    if (!folder_.valid()) return fail(name_, "", errno, err_);
    shown_ = fromRoot ? "/" : "";
    return true;
  }

  const std::string& name_;
  std::string* err_;
  UniqueFd folder_;
  std::string shown_;  // the folder reached, as the links led to it; empty: the current one
  std::deque<std::string> parts_;
  int links_ = 0;
};

}  // namespace

bool resolveOutputPlace(const std::string& name, OutputPlace* place, std::string* err) {
  if (name.empty()) return fail(name, "an empty file name", 0, err);
  if (name.back() == '/') {
    return fail(name, "names a folder (it ends in /), not a file", 0, err);
  }
  Walk walk(name, err);
  if (!walk.start()) return false;
  while (!walk.done()) {
    const std::string part = walk.next();
    const bool last = walk.done();
    if (last && isOwnDescriptorFolder(walk.shown()) && isNumber(part)) {
      place->descriptor = std::stoi(part);
      break;
    }
    if (part == "..") {
      if (last) return fail(name, "is a folder", 0, err);
      if (!walk.up()) return false;
      continue;
    }
    struct stat st {};
    if (::fstatat(walk.folder(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(name, "", errno, err);
      if (!last) {
        return fail(name, "no folder " + console::shownText(joined(walk.shown(), part)), 0, err);
      }
      place->base = part;  // a new file
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      if (!walk.follow(part, st, last)) return false;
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
    if (!walk.into(part)) return false;
  }
  walk.finish(place);
  return true;
}

}  // namespace host
