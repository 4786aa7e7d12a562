#include "host/exec_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/handover_env.h"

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
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd() const { return fd_; }
  bool isElf() const { return head_.rfind("\x7f" "ELF", 0) == 0; }
  bool isScript() const { return head_.rfind("#!", 0) == 0; }

 private:
  static constexpr std::size_t kHeadBytes = 4;
  int fd_;
  std::string head_;
};

// Every descriptor from 3 up is closed, but `keep`.
void closeOtherDescriptors(int keep) {
  if (keep > 3) ::close_range(3, static_cast<unsigned>(keep - 1), 0);
  ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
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
  closeOtherDescriptors(program.fd());
  ::fexecve(program.fd(), argv, envp.data());
  const int failure = errno;
  if (afterFailedStart_) afterFailedStart_();
  return (failure == ENOMEM || failure == E2BIG) ? Outcome::OutOfMemory : Outcome::NotAProgram;
}

}  // namespace host
