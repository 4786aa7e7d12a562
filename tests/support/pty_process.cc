/*
 * Starts a program on a pseudo-terminal of its own and lets a test type, resize, signal and hang
 * up while its output is gathered. The constructor prepares everything the child needs, then forks
 * and executes. From then on the waiting methods go through collect(), which alternates between
 * draining the master into output_ and asking whether the child has ended. reap() records that end
 * once in ended_ and end_, and the other methods consult ended_ before they wait or kill. The
 * slave stays open on this side, so settings and queued input can be queried after the program has
 * gone.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "host/posix/posix_io.h"
#include "support/environment.h"
#include "support/exec_args.h"
#include "support/wait_limit.h"

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal's and the locale's variables are the test's to set: without them, a
// 256-colour terminal in a UTF-8 locale.
std::vector<std::string> terminalEnvironment(std::vector<std::string> extra) {
  // A bare name counts as set too, so a test can unset TERM without the default coming back. The
  // "=" in the prefix keeps TERMINFO=x from passing for TERM.
  const auto sets = [&extra](const std::string& name) {
    return std::any_of(extra.begin(), extra.end(), [&name](const std::string& e) {
      return e == name || e.starts_with(name + "=");
    });
  };
  if (!sets("TERM")) extra.emplace_back("TERM=xterm-256color");
  if (!sets("LC_ALL")) extra.emplace_back("LC_ALL=C.UTF-8");
  return environmentFor(extra, {"TERM", "COLORTERM", "NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG"});
}

}  // namespace

char processState(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (file == nullptr) return '?';
  char buffer[512];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  const std::string stat(buffer, n);
  const auto end = stat.rfind(')');  // the name may hold spaces and parentheses
  // For "12 (a) b) S 1" the last parenthesis is the one before " S", and two places on is the
  // letter S. A process that is gone, or a line cut short, gives '?'.
  return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const std::string& dir,
                       const PtyOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  std::FILE* err = std::tmpfile();
  if (err == nullptr) throw std::runtime_error("tmpfile failed");
  // The duplicate keeps the unnamed file alive after fclose, until the destructor closes it.
  errFd_ = ::fcntl(::fileno(err), F_DUPFD_CLOEXEC, 0);
  std::fclose(err);

  // The argument and environment arrays are built before the fork, because allocating memory in
  // the child would not be async-signal-safe.
  auto args = argv;
  auto env = terminalEnvironment(options.extraEnv);
  auto argp = pointers(args);
  auto envp = pointers(env);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to the exec.
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    ::dup2(errFd_, STDERR_FILENO);
    ::close(errFd_);
    // An ignored signal stays ignored across execve, whereas a handler would be reset.
    if (options.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
}

PtyProcess::~PtyProcess() {
  // Once the child is reaped its number may belong to another process, so it must not be signalled
  // any more.
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    reap(0);
  }
  if (master_ >= 0) ::close(master_);
  ::close(slave_);
  ::close(errFd_);
}

void PtyProcess::runFor(double seconds) {
  collect(seconds);
}

bool PtyProcess::runUntil(const std::function<bool()>& done, double limitSeconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(waitLimit(limitSeconds));
  while (!done()) {
    // The condition is asked a last time, since the final collect() may have brought what it waits
    // for.
    if (ended_ || Clock::now() >= until) return done();
    // Short slices of 20 ms let the condition be asked again soon after new output.
    collect(0.02);
  }
  return true;
}

void PtyProcess::type(std::string_view keys) {
  // After hangUp() there is no terminal to type on, so the keys are dropped.
  if (master_ < 0) return;
  std::string why;
  if (!host::writeAll(master_, keys, &why)) {
    throw std::runtime_error("writing to the terminal failed: " + why);
  }
}

int PtyProcess::unreadInput() const {
  int queued = 0;
  if (::ioctl(slave_, FIONREAD, &queued) != 0) throw std::runtime_error("FIONREAD failed");
  return queued;
}

std::size_t PtyProcess::offer(std::string_view bytes) {
  if (master_ < 0 || bytes.empty()) return 0;
  // The master is non-blocking, so a full input queue gives a short count or an error, and the
  // error is reported as 0 bytes taken.
  const ssize_t n = ::write(master_, bytes.data(), bytes.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PtyProcess::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProcess::sendSignal(int signal) {
  ::kill(pid_, signal);
}

void PtyProcess::hangUp() {
  // Output still queued in the terminal can no longer be read once the master is closed.
  drain();
  ::close(master_);
  master_ = -1;
}

ProcessEnd PtyProcess::wait(double limitSeconds) {
  collect(waitLimit(limitSeconds));
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    // Without WNOHANG this blocks until the killed child is collected, so end_ is filled in before
    // it is returned.
    reap(0);
    end_.timedOut = true;
  }
  // The program may have written between the last drain and its end, so the terminal is read once
  // more.
  drain();
  return end_;
}

std::string PtyProcess::errorOutput() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    // The descriptor shares its file offset with the program's standard error. A plain read would
    // move the place where the program writes next, while pread leaves it alone.
    const ssize_t n = ::pread(errFd_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

termios PtyProcess::settings() const {
  termios t{};
  if (::tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr failed");
  return t;
}

// Reads the terminal while waiting, so that the program never blocks on a full terminal.
void PtyProcess::collect(double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  // Returns early when the child ends, so a long limit costs a short run nothing.
  while (!ended_ && Clock::now() < until) {
    if (master_ >= 0) {
      pollfd ready{master_, POLLIN, 0};
      ::poll(&ready, 1, 10);
      drain();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reap(WNOHANG);
  }
}

void PtyProcess::drain() {
  if (master_ < 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // With the queue empty the non-blocking read fails with EAGAIN, which is the usual way out of
    // this loop.
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool PtyProcess::reap(int options) {
  int status = 0;
  rusage usage{};
  pid_t got;
  while ((got = ::wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
  }
  // With WNOHANG, wait4 returns 0 while the child still runs, and the recorded end stays
  // untouched.
  if (got != pid_) return false;
  ended_ = true;
  // A program that exits with 3 gives exitStatus 3 and signal 0; one ended by SIGKILL gives -1 and
  // 9.
  end_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end_.maxRssKiB = usage.ru_maxrss;
  return true;
}

}  // namespace testing_support
