#include "host/compression_child.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>

namespace host {

namespace {

constexpr int kChildFailed = 1;
constexpr std::size_t kReadBytes = 64 * 1024;

// The child's whole life: compress, hand the stream over, end without running the intro's
// exit handlers or flushing its buffers.
// The intro's handlers (which give the terminal back) are not the child's: a crash or a
// Ctrl-C ends it plainly.
void defaultSignals() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGPIPE) ::sigaction(signal, &plain, nullptr);
  }
}

[[noreturn]] void runChild(int out, const std::vector<std::uint8_t>& data,
                           const picture::ZopfliEffort& effort) {
  defaultSignals();
  // Gone with the thread that started it, at the latest when the intro's exec ends that.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // One heap for all its threads: each further one reserves 64 MiB of address space, which
  // a limit counts.
  ::mallopt(M_ARENA_MAX, 1);
  try {
    const std::vector<std::uint8_t> stream = picture::zopfliZlibStream(data, effort);
    std::string why;
    const bool sent = writeAll(
        out, std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()), &why);
    ::_exit(sent ? 0 : kChildFailed);
  } catch (...) {
    ::_exit(kChildFailed);
  }
}

}  // namespace

CompressionChild::~CompressionChild() {
  stop();
  reap();
}

bool CompressionChild::start(const std::vector<std::uint8_t>& data,
                             const picture::ZopfliEffort& effort) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    readEnd.reset();
    runChild(writeEnd.get(), data, effort);
  }
  pid_ = pid;
  stream_ = std::move(readEnd);
  return true;
}

std::optional<std::vector<std::uint8_t>> CompressionChild::collect() {
  std::vector<std::uint8_t> stream;
  bool complete = true;
  for (;;) {
    const std::size_t had = stream.size();
    stream.resize(had + kReadBytes);
    const std::optional<std::size_t> got = readSome(stream_.get(), stream.data() + had, kReadBytes);
    stream.resize(had + got.value_or(0));
    if (!got) complete = false;
    if (!got || *got == 0) break;
  }
  stream_.reset();
  // Waited for without reaping, so that stop() never signals a number that is free again.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const bool succeeded = info.si_code == CLD_EXITED && info.si_status == 0 && !stopped_;
  reap();
  if (!complete || !succeeded) return std::nullopt;
  return stream;
}

void CompressionChild::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

// With mutex_ held, or from the destructor.
void CompressionChild::reap() {
  if (pid_ <= 0) return;
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace host
