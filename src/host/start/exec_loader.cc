#include "host/start/exec_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/posix/posix_io.h"
#include "host/start/handover_env.h"
#include "host/start/start_check.h"

extern char** environ;

namespace host {

namespace {

// The lowest descriptor a next program's image may have: 0-2 are its standard ones.
constexpr int kFirstFreeDescriptor = 3;

// Every descriptor from 3 up but `keep` is closed by the exec. They stay open until it
// succeeds, so that a failed start leaves this process as it was.
void closeOnExecOthers(int keep) {
  const auto lastBefore = static_cast<unsigned>(keep - 1);
  const auto firstAfter = static_cast<unsigned>(std::max(keep + 1, kFirstFreeDescriptor));
  if (keep > kFirstFreeDescriptor && ::close_range(3, lastBefore, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = kFirstFreeDescriptor; fd < keep; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  if (::close_range(firstAfter, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    // A kernel without the flag: mark each descriptor that can be open.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (long fd = firstAfter; fd < limit; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  }
}

std::vector<std::string> environmentWith(const std::string& handover) {
  std::vector<std::string> env;
  const std::string prefix = std::string(kHandoverVariable) + "=";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  }
  env.push_back(prefix + handover);
  return env;
}

pc::StartFailure failureFor(int error) {
  switch (error) {
    case ENOMEM:
    case E2BIG:
      return pc::StartFailure::OutOfMemory;
    case ENOENT:
    case ENOTDIR:
      return pc::StartFailure::InterpreterMissing;
    case EACCES:
    case EPERM:
      return pc::StartFailure::InterpreterNotAllowed;
    default:
      return pc::StartFailure::NotAProgram;
  }
}

// Whether the script open on `fd` can be opened again through /dev/fd, as its interpreter
// will: the system names the script to it by its descriptor there, which works only where
// /dev/fd is there (with /proc mounted). `why` says why not.
bool reachableThroughDevFd(int fd, std::string* why) {
  const std::string path = "/dev/fd/" + std::to_string(fd);
  UniqueFd again(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (again.valid()) return true;
  *why = std::string(
             "the payload is not a program for this machine: a script's interpreter "
             "reads the script through /dev/fd, which cannot be opened here (") +
         std::strerror(errno) + "; is /proc mounted?)";
  return false;
}

// The program's code in an anonymous memory file, written once and then sealed.
class MemoryImage : public pc::ProgramImage {
 public:
  MemoryImage(UniqueFd fd, std::uint64_t room) : fd_(std::move(fd)), room_(room) {}

  pc::AppendResult append(const std::uint8_t* data, std::size_t size) override {
    if (size > room_ - written_) return pc::AppendResult::OutOfMemory;
    if (head_.size() < 2) {
      head_.append(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 2));
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!writeAllAt(fd_.get(), bytes, written_, nullptr)) {
      // A file-size limit (ulimit -f: EFBIG, SIGXFSZ being ignored) is a full disk;
      // anything else is memory that ran out.
      return errno == EFBIG ? pc::AppendResult::DiskFull : pc::AppendResult::OutOfMemory;
    }
    written_ += size;
    return pc::AppendResult::Kept;
  }

  pc::StartVerdict check() const override {
    const int fd = fd_.get();
    const auto read = [fd](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
      return readSomeAt(fd, into, size, offset).value_or(0);
    };
    pc::StartVerdict verdict = checkStart(read, written_);
    std::string why;
    if (verdict.startable() && isScript() && !reachableThroughDevFd(fd, &why)) {
      verdict = {pc::StartFailure::NotAProgram, why};
    }
    return verdict;
  }

  pc::StartFailure start(std::string_view programName, const pc::HandoverBytes& handover,
                         std::string& why) override {
    UniqueFd program = readOnlyCopy();
    if (!program.valid()) {
      why = std::string("cannot prepare the program: ") + std::strerror(errno);
      return failureFor(errno);
    }
    // A script's interpreter opens it again through /dev/fd after the exec, so that one
    // descriptor must stay open for it; it is read-only and the contents are sealed.
    const bool script = isScript();
    if (script) ::fcntl(program.get(), F_SETFD, 0);

    const std::string name(programName);
    const auto env = environmentWith(encodeHandover(::getpid(), handover));
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};

    closeOnExecOthers(program.get());
    ::fexecve(program.get(), argv, envp.data());
    const int error = errno;
    why = startFailureText(error, script);
    return failureFor(error);
  }

 private:
  // The image sealed against any change and opened again read-only above descriptor 2;
  // the writable descriptor is closed, so that the system starts the file (it refuses one
  // open for writing) and nothing the program starts can write to it.
  UniqueFd readOnlyCopy() {
    if (::fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
        0) {
      return UniqueFd();
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    UniqueFd copy(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
    // Without /proc the sealed writable descriptor itself is started.
    if (!copy.valid()) return std::move(fd_);
    if (copy.get() < kFirstFreeDescriptor) {
      copy.reset(::fcntl(copy.get(), F_DUPFD_CLOEXEC, kFirstFreeDescriptor));
    }
    fd_.reset();
    return copy;
  }

  bool isScript() const { return head_.rfind("#!", 0) == 0; }

  static std::string startFailureText(int error, bool script) {
    const std::string reason = std::strerror(error);
    if (error == ENOENT) {
      return script ? "the script's interpreter is not there (" + reason + ")"
                    : "the program's loader is not there (" + reason + ")";
    }
    if (error == EACCES || error == EPERM) {
      return "the program or its interpreter may not be started (" + reason + ")";
    }
    if (error == ENOEXEC) return "the payload is not a program for this machine (" + reason + ")";
    return "cannot start the program: " + reason;
  }

  UniqueFd fd_;
  std::uint64_t room_;
  std::uint64_t written_ = 0;
  std::string head_;
};

}  // namespace

std::unique_ptr<pc::ProgramImage> ExecLoader::newImage(std::uint64_t size) {
  // A memory file takes real memory when it is reserved: never more than the largest
  // program the loader starts.
  if (size > kMaxProgramBytes) return nullptr;
  UniqueFd fd(::memfd_create("glx-program", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.valid()) return nullptr;
  if (fd.get() < kFirstFreeDescriptor) {
    fd.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, kFirstFreeDescriptor));
    if (!fd.valid()) return nullptr;
  }
  // Taking the memory now (a memory file has no disk behind it) makes a shortage error 7
  // here rather than a failure halfway through the copy. A file-size limit (EFBIG) is left
  // to the copy, which reports it as a full disk.
  if (size > 0) {
    const int error = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(size));
    if (error != 0 && error != EFBIG) return nullptr;
  }
  return std::make_unique<MemoryImage>(std::move(fd), size);
}

void openClosedStandardDescriptors() {
  for (int fd = 0; fd < kFirstFreeDescriptor; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself, the closed one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace host
