#include "host/record/compression_child.h"

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "picture/zopfli_plan.h"

namespace host {

namespace {

constexpr int kChildFailed = 1;
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr std::size_t kLengthBytes = 8;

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

// The child is this same program started again (a fresh image, so that nothing the
// forking process held, such as an allocator's lock another thread had taken, comes
// with it). It knows itself by two things together, so that nothing a user or another
// program sets by chance makes it one: this variable holds a mark of 32 random hex digits,
// and its standard input is a sealed file of memory, the job, that begins with the same
// mark. The job follows the mark; the streams go to standard output.
constexpr const char* kChildVariable = "INTRO_COMPRESSION_CHILD";
constexpr const char* kProgramFile = "/proc/self/exe";
constexpr std::size_t kMarkDigits = 32;
constexpr int kJobSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
constexpr int kJobFields = 5;  // passes, piece bytes, threads, seconds (or none), data bytes

// A mark no one chooses: 16 bytes of the kernel's random source in hex; nothing when that
// cannot be read.
std::optional<std::string> newMark() {
  unsigned char bytes[kMarkDigits / 2];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    return std::nullopt;
  }
  constexpr char kDigits[] = "0123456789abcdef";
  std::string mark;
  for (const unsigned char b : bytes) {
    mark += kDigits[b >> 4];
    mark += kDigits[b & 0xF];
  }
  return mark;
}

// Whether standard input is a job made for this process: a sealed file of memory whose
// first bytes are `mark`. It only asks and reads at an offset: a terminal, a pipe or a
// file there is neither read nor waited for.
bool isOwnJob(const char* mark) {
  if (std::strlen(mark) != kMarkDigits) return false;
  const int seals = ::fcntl(STDIN_FILENO, F_GET_SEALS);
  if (seals < 0 || (seals & kJobSeals) != kJobSeals) return false;
  char head[kMarkDigits];
  const std::optional<std::size_t> got = readSomeAt(STDIN_FILENO, head, sizeof head, 0);
  return got && *got == sizeof head && std::memcmp(head, mark, sizeof head) == 0;
}

std::string jobHeader(const std::string& mark, const picture::ZopfliEffort& effort,
                      std::optional<double> seconds, std::size_t dataBytes) {
  std::uint64_t seconds64 = ~std::uint64_t{0};
  if (seconds) std::memcpy(&seconds64, &*seconds, sizeof seconds64);
  const std::uint64_t fields[kJobFields] = {static_cast<std::uint64_t>(effort.passes),
                                            effort.pieceBytes, effort.threads, seconds64,
                                            dataBytes};
  std::string header = mark;
  for (const std::uint64_t field : fields) {
    for (std::size_t i = 0; i < kLengthBytes; ++i) header += static_cast<char>(field >> (8 * i));
  }
  return header;
}

bool readExactly(int fd, void* buffer, std::size_t size) {
  auto* at = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const std::optional<std::size_t> got = readSome(fd, at, size);
    if (!got || *got == 0) return false;
    at += *got;
    size -= *got;
  }
  return true;
}

// The child's whole life: read the job, compress, hand the streams over, end.
[[noreturn]] void serveJob() {
  // One heap for all its threads: each further one reserves 64 MiB of address space, which
  // a limit counts.
  ::mallopt(M_ARENA_MAX, 1);
  try {
    std::uint8_t mark[kMarkDigits];
    std::uint8_t header[kJobFields * kLengthBytes];
    if (!readExactly(STDIN_FILENO, mark, sizeof mark) ||
        !readExactly(STDIN_FILENO, header, sizeof header)) {
      ::_exit(kChildFailed);
    }
    std::uint64_t fields[kJobFields] = {};
    for (int f = 0; f < kJobFields; ++f) {
      for (std::size_t i = 0; i < kLengthBytes; ++i) {
        fields[f] |= static_cast<std::uint64_t>(header[f * kLengthBytes + i]) << (8 * i);
      }
    }
    picture::ZopfliEffort effort;
    effort.passes = static_cast<int>(fields[0]);
    effort.pieceBytes = fields[1];
    effort.threads = fields[2];
    std::optional<double> seconds;
    if (fields[3] != ~std::uint64_t{0}) {
      double value = 0;
      std::memcpy(&value, &fields[3], sizeof value);
      seconds = value;
    }
    std::vector<std::uint8_t> data(fields[4]);
    if (!readExactly(STDIN_FILENO, data.data(), data.size())) ::_exit(kChildFailed);
    ::_exit(compressAndSend(STDOUT_FILENO, data, effort, seconds) ? 0 : kChildFailed);
  } catch (...) {
    ::_exit(kChildFailed);
  }
}

// Runs before main in every program that holds the recorders: started as a compression
// child, the program does that job alone and ends there.
// A variable of that name without its job (set by hand, or left by a program between) is
// dropped, so that neither this run nor the program it hands over to sees it.
[[maybe_unused]] const bool kStartedAsChild = [] {
  const char* mark = std::getenv(kChildVariable);
  if (mark == nullptr) return false;
  if (isOwnJob(mark)) serveJob();
  ::unsetenv(kChildVariable);
  return false;
}();

// The child's environment: this process's, with the variable that makes it one in place
// of any of that name already there (which the child's getenv could find first).
std::vector<std::string> childEnvironment(const std::string& mark) {
  const std::string prefix = std::string(kChildVariable) + "=";
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).rfind(prefix, 0) != 0) environment.emplace_back(*entry);
  }
  environment.push_back(std::string(kChildVariable) + "=" + mark);
  return environment;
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
  // The job waits in a file of memory, so that writing it never waits for the child;
  // sealed, it is what the child knows its job by.
  const std::optional<std::string> mark = newMark();
  if (!mark) return false;
  UniqueFd job(::memfd_create("intro-compression-job", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!job.valid()) return false;
  std::string why;
  if (!writeAll(job.get(), jobHeader(*mark, effort, seconds, data.size()), &why) ||
      !writeAll(job.get(),
                std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &why) ||
      ::fcntl(job.get(), F_ADD_SEALS, kJobSeals) != 0 || ::lseek(job.get(), 0, SEEK_SET) != 0) {
    return false;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  // Everything the child needs is made before the fork: between fork and exec it only
  // makes system calls.
  std::vector<std::string> environment = childEnvironment(*mark);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char name[] = "intro-compression-child";
  char* argv[] = {name, nullptr};
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return false;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Killed when the thread that started it ends, at the latest at the intro's exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(kChildFailed);  // it ended before the line above
    if (::dup2(job.get(), STDIN_FILENO) < 0 || ::dup2(writeEnd.get(), STDOUT_FILENO) < 0) {
      ::_exit(kChildFailed);
    }
    ::execve(kProgramFile, argv, envp.data());
    ::_exit(kChildFailed);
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
