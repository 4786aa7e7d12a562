#include "host/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/posix_io.h"
#include "host/terminal_codes.h"

namespace host {

namespace {

// What the signal handlers need, set up before they are installed: they call only
// async-signal-safe functions (tcsetattr, write, poll, sigaction, raise, _exit), so every
// byte they write is ready beforehand.
struct SignalState {
  int termFd = -1;
  int outFd = -1;
  termios saved{};
  termios intro{};
  bool haveSettings = false;
  // Colours reset, line-drawing off, autowrap on, cursor shown below the screen.
  std::array<char, 64> giveBack{};
  std::size_t giveBackSize = 0;
  // Cursor hidden, autowrap off.
  std::array<char, 32> takeBack{};
  std::size_t takeBackSize = 0;
};
SignalState signalState;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

template <std::size_t N>
std::size_t copyInto(std::array<char, N>& to, std::string_view bytes) {
  const std::size_t size = std::min(bytes.size(), N);
  std::memcpy(to.data(), bytes.data(), size);
  return size;
}

// The cursor goes to the line below the screen's `rows` (a window of that many rows or
// fewer scrolls up one line for it), so that the shell's lines start under the screen.
std::string giveBackBytes(std::string_view exitLineDrawing, int rows) {
  std::string bytes(codes::kResetStyle);
  bytes += exitLineDrawing;
  bytes += codes::kAutowrapOn;
  bytes += codes::cursorPosition(std::max(rows, 1) - 1, 0);
  bytes += "\r\n";
  bytes += codes::kShowCursor;
  return bytes;
}

std::string takeBackBytes() {
  return std::string(codes::kHideCursor) + std::string(codes::kAutowrapOff);
}

void giveTerminalBack() {
  if (signalState.haveSettings) ::tcsetattr(signalState.termFd, TCSANOW, &signalState.saved);
  writeAllFromSignal(signalState.outFd, signalState.giveBack.data(), signalState.giveBackSize);
}

void takeTerminal() {
  if (signalState.haveSettings) ::tcsetattr(signalState.termFd, TCSANOW, &signalState.intro);
  writeAllFromSignal(signalState.outFd, signalState.takeBack.data(), signalState.takeBackSize);
  continued = 1;
}

extern "C" void onEndingSignal(int signal) {
  giveTerminalBack();
  ::_exit(128 + signal);
}

// Ctrl-Z: the terminal back, then the stop the default action would have made. The
// handler goes on once the program is continued, or at once when the kernel drops the stop
// (a process group no shell controls).
extern "C" void onStop(int) {
  const int savedErrno = errno;
  giveTerminalBack();
  struct sigaction stop {
  }, mine{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
  ::sigaction(SIGTSTP, &mine, nullptr);
  takeTerminal();
  errno = savedErrno;
}

// A continue after any stop (SIGSTOP cannot be caught): the terminal may have been used
// meanwhile, so it is taken again and repainted.
extern "C" void onContinue(int) {
  const int savedErrno = errno;
  takeTerminal();
  errno = savedErrno;
}

extern "C" void onResize(int) {
  resized = 1;
}

void setHandler(int signal, void (*handler)(int), struct sigaction* old) {
  ::sigaction(signal, nullptr, old);
  // A signal ignored from the start (nohup, a background job) stays ignored.
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restart reads and writes; sleeps still wake up (they are never restarted).
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

struct Handler {
  int signal;
  void (*handler)(int);
};

std::array<Handler, 3> otherHandlers() {
  return {{{SIGTSTP, onStop}, {SIGCONT, onContinue}, {SIGWINCH, onResize}}};
}

}  // namespace

// Without a terminal on `inFd`, the settings are changed through `outFd`: it is the same
// terminal, and a descriptor of our own would be closed before the next program starts.
TerminalSession::TerminalSession(int inFd, int outFd, bool draws, std::string_view exitLineDrawing)
    : sink_(outFd),
      termFd_(::isatty(inFd) ? inFd : outFd),
      draws_(draws),
      exitLineDrawing_(exitLineDrawing) {}

// Nothing is left to report here: a failure to give the settings back has no one to tell.
TerminalSession::~TerminalSession() {
  std::string ignored;
  restore(&ignored);
}

bool TerminalSession::begin(std::string* err) {
  if (::tcgetattr(termFd_, &saved_) != 0) {
    *err = systemMessage("cannot read the terminal's settings", errno);
    return false;
  }
  haveSettings_ = true;
  intro_ = saved_;
  intro_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  signalState.termFd = termFd_;
  signalState.outFd = sink_.fd();
  signalState.saved = saved_;
  signalState.intro = intro_;
  signalState.haveSettings = true;
  signalState.giveBackSize =
      draws_ ? copyInto(signalState.giveBack, giveBackBytes(exitLineDrawing_, screenRows_)) : 0;
  signalState.takeBackSize = draws_ ? copyInto(signalState.takeBack, takeBackBytes()) : 0;
  continued = 0;
  installSignals();
  state_ = State::Running;
  if (enterIntroMode(err)) return true;
  std::string ignored;
  restore(&ignored);
  return false;
}

void TerminalSession::setScreenRows(int rows) {
  screenRows_ = rows;
  // The handlers must not see the bytes half changed.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  signalState.giveBackSize =
      draws_ ? copyInto(signalState.giveBack, giveBackBytes(exitLineDrawing_, screenRows_)) : 0;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

WindowSize TerminalSession::windowSize() const {
  winsize size{};
  if (::ioctl(sink_.fd(), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return WindowSize{};
  }
  return WindowSize{size.ws_row, size.ws_col};
}

bool TerminalSession::takeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

bool TerminalSession::takeRepaint() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

bool TerminalSession::handOver(int cursorRow, int cursorCol, std::string* err) {
  if (state_ != State::Running) return true;
  const bool given = setSettings(saved_, err);
  write(std::string(codes::kResetStyle) + exitLineDrawing_ + std::string(codes::kAutowrapOn) +
        codes::cursorPosition(cursorRow - 1, cursorCol - 1));
  // The next program inherits ignored signals; it gets them as this process found them.
  uninstallSignals();
  state_ = State::HandedOver;
  return given;
}

bool TerminalSession::resume(std::string* err) {
  if (state_ != State::HandedOver) return true;
  installSignals();
  state_ = State::Running;
  return enterIntroMode(err);
}

bool TerminalSession::restore(std::string* err) {
  if (state_ == State::Restored || state_ == State::Idle) {
    if (state_ == State::Idle && signalsInstalled_) uninstallSignals();
    return true;
  }
  std::string problem;
  const bool given = setSettings(saved_, &problem);
  write(giveBackBytes(exitLineDrawing_, screenRows_));
  uninstallSignals();
  state_ = State::Restored;
  if (!given) *err = problem;
  return given;
}

bool TerminalSession::setSettings(const termios& settings, std::string* err) {
  if (!haveSettings_) return true;
  // TCSANOW, not TCSAFLUSH: keys typed now stay queued for the next program.
  if (::tcsetattr(termFd_, TCSANOW, &settings) == 0) return true;
  *err = systemMessage(&settings == &saved_ ? "cannot give the terminal its settings back"
                                            : "cannot turn the terminal's echo off",
                       errno);
  return false;
}

bool TerminalSession::enterIntroMode(std::string* err) {
  const bool set = setSettings(intro_, err);
  write(takeBackBytes());
  return set;
}

void TerminalSession::write(std::string_view bytes) {
  if (draws_) sink_.write(bytes);
}

void TerminalSession::installSignals() {
  if (signalsInstalled_) return;
  std::size_t i = 0;
  for (const int signal : kEndingSignals) setHandler(signal, onEndingSignal, &oldActions_[i++]);
  for (const Handler& h : otherHandlers()) setHandler(h.signal, h.handler, &oldActions_[i++]);
  signalsInstalled_ = true;
}

void TerminalSession::uninstallSignals() {
  if (!signalsInstalled_) return;
  std::size_t i = 0;
  for (const int signal : kEndingSignals) ::sigaction(signal, &oldActions_[i++], nullptr);
  for (const Handler& h : otherHandlers()) ::sigaction(h.signal, &oldActions_[i++], nullptr);
  signalsInstalled_ = false;
}

}  // namespace host
