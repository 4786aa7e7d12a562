#include "host/exec_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/handover_env.h"
#include "host/posix_io.h"

extern char** environ;

namespace host {

namespace {

class MemoryImage : public pc::ProgramImage {
 public:
  explicit MemoryImage(int fd) : fd_(fd) {}
  ~MemoryImage() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool append(const std::uint8_t* data, std::size_t size) override {
    if (head_.size() < kHeadBytes) {
      head_.append(reinterpret_cast<const char*>(data), std::min(size, kHeadBytes - head_.size()));
    }
    return writeAll(fd_, std::string_view(reinterpret_cast<const char*>(data), size), nullptr);
  }

  int fd() const { return fd_; }
  bool isElf() const {
    return head_.rfind(
               "\x7f"
               "ELF",
               0) == 0;
  }
  bool isScript() const { return head_.rfind("#!", 0) == 0; }

 private:
  static constexpr std::size_t kHeadBytes = 4;
  int fd_;
  std::string head_;
};

// Every descriptor from 3 up but `keep` is closed by the exec. They stay open until it
// succeeds, so that a failed start leaves this process as it was.
void closeOnExecOthers(int keep) {
  const auto lastBefore = static_cast<unsigned>(keep - 1);
  const auto firstAfter = static_cast<unsigned>(std::max(keep + 1, 3));
  if (keep > 3 && ::close_range(3, lastBefore, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < keep; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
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

}  // namespace

ExecLoader::ExecLoader(Hook beforeStart, Hook afterFailedStart)
    : beforeStart_(std::move(beforeStart)), afterFailedStart_(std::move(afterFailedStart)) {}

std::unique_ptr<pc::ProgramImage> ExecLoader::newImage(std::uint64_t) {
  const int fd = ::memfd_create("glx-program", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<MemoryImage>(fd);
}

ExecLoader::Outcome ExecLoader::start(pc::ProgramImage& image, std::string_view programName,
                                      const pc::HandoverBytes& handover) {
  auto& program = static_cast<MemoryImage&>(image);
  if (!program.isElf() && !program.isScript()) return Outcome::NotAProgram;
  // A script's interpreter opens it again through /dev/fd, so its descriptor must stay.
  if (program.isScript()) ::fcntl(program.fd(), F_SETFD, 0);

  const std::string name(programName);
  const auto env = environmentWith(encodeHandover(::getpid(), handover));
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};

  if (beforeStart_) beforeStart_();
  closeOnExecOthers(program.fd());
  ::fexecve(program.fd(), argv, envp.data());
  const int failure = errno;
  if (afterFailedStart_) afterFailedStart_();
  return (failure == ENOMEM || failure == E2BIG) ? Outcome::OutOfMemory : Outcome::NotAProgram;
}

}  // namespace host
