#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "host/posix_io.h"
#include "support/exec_args.h"

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// This process's environment without the variables that would change what the program
// writes, then `extra` (which also replaces any variable of the same name; a name alone
// unsets it).
std::vector<std::string> environmentFor(const std::vector<std::string>& extra) {
  std::vector<std::string> names{"GLX_HANDOVER", "TERM",     "COLORTERM", "NO_COLOR",
                                 "LC_ALL",       "LC_CTYPE", "LANG"};
  for (const auto& e : extra) names.push_back(nameOf(e));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    bool dropped = false;
    for (const auto& name : names) dropped = dropped || nameOf(entry) == name;
    if (!dropped) env.push_back(entry);
  }
  bool haveTerm = false;
  bool haveLocale = false;
  for (const auto& e : extra) {
    haveTerm = haveTerm || nameOf(e) == "TERM";
    haveLocale = haveLocale || nameOf(e) == "LC_ALL";
  }
  if (!haveTerm) env.emplace_back("TERM=xterm-256color");
  if (!haveLocale) env.emplace_back("LC_ALL=C.UTF-8");
  for (const auto& e : extra) {
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  return env;
}

}  // namespace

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
  errFd_ = ::fcntl(::fileno(err), F_DUPFD_CLOEXEC, 0);
  std::fclose(err);

  auto args = argv;
  auto env = environmentFor(options.extraEnv);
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
    if (options.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
}

PtyProcess::~PtyProcess() {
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

void PtyProcess::type(std::string_view keys) {
  if (master_ < 0) return;
  std::string why;
  if (!host::writeAll(master_, keys, &why)) {
    throw std::runtime_error("writing to the terminal failed: " + why);
  }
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
  drain();
  ::close(master_);
  master_ = -1;
}

ProcessEnd PtyProcess::wait(double limitSeconds) {
  collect(limitSeconds);
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    reap(0);
    end_.timedOut = true;
  }
  drain();
  return end_;
}

std::string PtyProcess::errorOutput() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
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
  if (got != pid_) return false;
  ended_ = true;
  end_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end_.maxRssKiB = usage.ru_maxrss;
  return true;
}

}  // namespace testing_support
