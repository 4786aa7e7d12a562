#include "host/record/compression_child.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <new>
#include <string>
#include <string_view>

#include "picture/zopfli_plan.h"

namespace host {

namespace {

constexpr int kChildFailed = 1;
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr std::size_t kLengthBytes = 8;

// The intro's handlers (which give the terminal back) are not the child's: a crash or a
// Ctrl-C ends it plainly.
void defaultSignals() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGPIPE) ::sigaction(signal, &plain, nullptr);
  }
}

// Each stream goes through the pipe behind its length, so that a child stopped halfway
// through the next leaves the one before it whole.
bool sendStream(int out, const std::vector<std::uint8_t>& stream) {
  std::array<std::uint8_t, kLengthBytes> length{};
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    length[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(stream.size()) >> (8 * i));
  }
  std::string why;
  return writeAll(out, std::string_view(reinterpret_cast<const char*>(length.data()), kLengthBytes),
                  &why) &&
         writeAll(out,
                  std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()),
                  &why);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Compresses as planned, or for pieces against a deadline: one pass first, timed, then as
// many as fit in the rest.
bool compressAndSend(int out, const std::vector<std::uint8_t>& data,
                     const picture::ZopfliEffort& effort, std::optional<double> seconds) {
  const bool timed = seconds && data.size() > picture::kZopfliWholeBytes && effort.passes > 1;
  if (!timed) return sendStream(out, picture::zopfliZlibStream(data, effort));
  const auto start = std::chrono::steady_clock::now();
  picture::ZopfliEffort once = effort;
  once.passes = 1;
  if (!sendStream(out, picture::zopfliZlibStream(data, once))) return false;
  const double onePass = secondsSince(start);
  picture::ZopfliEffort more = effort;
  more.passes = picture::passesFitting(onePass, *seconds - onePass);
  if (more.passes <= 1) return true;
  return sendStream(out, picture::zopfliZlibStream(data, more));
}

// The child's whole life: compress, hand the streams over, end without running the
// intro's exit handlers or flushing its buffers.
[[noreturn]] void runChild(int out, const std::vector<std::uint8_t>& data,
                           const picture::ZopfliEffort& effort, std::optional<double> seconds) {
  defaultSignals();
  // Gone with the thread that started it, at the latest when the intro's exec ends that.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // One heap for all its threads: each further one reserves 64 MiB of address space, which
  // a limit counts.
  ::mallopt(M_ARENA_MAX, 1);
  try {
    ::_exit(compressAndSend(out, data, effort, seconds) ? 0 : kChildFailed);
  } catch (...) {
    ::_exit(kChildFailed);
  }
}

// The last whole stream of those sent.
std::optional<std::vector<std::uint8_t>> lastStream(const std::vector<std::uint8_t>& sent) {
  std::optional<std::vector<std::uint8_t>> last;
  std::size_t at = 0;
  while (sent.size() - at >= kLengthBytes) {
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
      length |= static_cast<std::uint64_t>(sent[at + i]) << (8 * i);
    }
    at += kLengthBytes;
    if (sent.size() - at < length) break;
    last.emplace(sent.begin() + static_cast<std::ptrdiff_t>(at),
                 sent.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return last;
}

}  // namespace

CompressionChild::~CompressionChild() {
  stop();
  reap();
}

bool CompressionChild::start(const std::vector<std::uint8_t>& data,
                             const picture::ZopfliEffort& effort, std::optional<double> seconds) {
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
    runChild(writeEnd.get(), data, effort, seconds);
  }
  pid_ = pid;
  stream_ = std::move(readEnd);
  return true;
}

std::optional<std::vector<std::uint8_t>> CompressionChild::collect() {
  std::vector<std::uint8_t> sent;
  for (;;) {
    const std::size_t had = sent.size();
    sent.resize(had + kReadBytes);
    const std::optional<std::size_t> got = readSome(stream_.get(), sent.data() + had, kReadBytes);
    sent.resize(had + got.value_or(0));
    if (!got || *got == 0) break;
  }
  stream_.reset();
  // Waited for without reaping, so that stop() never signals a number that is free again.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  reap();
  return lastStream(sent);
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
