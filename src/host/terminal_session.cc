#include "host/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "host/posix_io.h"

namespace host {

namespace {

constexpr std::string_view kIntroModes = "\x1b[?25l\x1b[?7l";
constexpr std::string_view kHandOverModes = "\x1b[0m\x1b[?7h";
// Colours reset, autowrap on, cursor shown on the line below the 25 rows (a window of 25
// rows or fewer scrolls up one line for it).
constexpr char kErrorRestore[] = "\x1b[0m\x1b[?7h\x1b[25;1H\r\n\x1b[?25h";

// What the signal handlers need, set up before they are installed.
struct SignalState {
  int termFd = -1;
  int outFd = -1;
  termios saved{};
  bool haveSettings = false;
};
SignalState signalState;
volatile sig_atomic_t resized = 0;

// Async-signal-safe: only tcsetattr, write, poll and _exit. The exit status is 128 + the
// signal's number, as a shell reports a program that a signal ended.
extern "C" void onFatalSignal(int signal) {
  if (signalState.haveSettings) ::tcsetattr(signalState.termFd, TCSANOW, &signalState.saved);
  writeAllFromSignal(signalState.outFd, kErrorRestore, sizeof kErrorRestore - 1);
  ::_exit(128 + signal);
}

extern "C" void onResize(int) {
  resized = 1;
}

void setHandler(int signal, void (*handler)(int), struct sigaction* old) {
  // A signal ignored from the start (nohup, a background job) stays ignored.
  ::sigaction(signal, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Restart reads and writes; sleeps still wake up (they are never restarted).
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

std::string cursorPosition(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::begin() {
  if (!::isatty(STDOUT_FILENO)) return nullptr;
  return std::make_unique<TerminalSession>(STDIN_FILENO, STDOUT_FILENO);
}

// Without a terminal on `inFd`, the settings are changed through `outFd`: it is the same
// terminal, and a descriptor of our own would be closed before the next program starts.
TerminalSession::TerminalSession(int inFd, int outFd)
    : sink_(outFd), termFd_(::isatty(inFd) ? inFd : outFd) {
  haveSettings_ = ::tcgetattr(termFd_, &saved_) == 0;
  signalState = SignalState{termFd_, outFd, saved_, haveSettings_};
  installSignals();
  enterIntroMode();
}

TerminalSession::~TerminalSession() {
  restore();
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

void TerminalSession::handOver(int cursorRow, int cursorCol) {
  if (haveSettings_) ::tcsetattr(termFd_, TCSANOW, &saved_);
  sink_.write(std::string(kHandOverModes) + cursorPosition(cursorRow, cursorCol));
  // The next program inherits ignored signals; it gets them as this process found them.
  uninstallSignals();
  state_ = State::HandedOver;
}

void TerminalSession::resume() {
  if (state_ == State::Running) return;
  installSignals();
  enterIntroMode();
  state_ = State::Running;
}

void TerminalSession::restore() {
  if (state_ == State::Restored) return;
  if (haveSettings_) ::tcsetattr(termFd_, TCSANOW, &saved_);
  sink_.write(kErrorRestore);
  uninstallSignals();
  state_ = State::Restored;
}

void TerminalSession::enterIntroMode() {
  if (haveSettings_) {
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    // TCSANOW, not TCSAFLUSH: keys typed now stay queued for the next program.
    ::tcsetattr(termFd_, TCSANOW, &raw);
  }
  sink_.write(kIntroModes);
}

void TerminalSession::installSignals() {
  if (signalsInstalled_) return;
  setHandler(SIGINT, onFatalSignal, &oldInt_);
  setHandler(SIGTERM, onFatalSignal, &oldTerm_);
  setHandler(SIGHUP, onFatalSignal, &oldHup_);
  setHandler(SIGWINCH, onResize, &oldWinch_);
  // A vanished terminal shows as a failed write, which the sink absorbs.
  setHandler(SIGPIPE, SIG_IGN, &oldPipe_);
  signalsInstalled_ = true;
}

void TerminalSession::uninstallSignals() {
  if (!signalsInstalled_) return;
  ::sigaction(SIGINT, &oldInt_, nullptr);
  ::sigaction(SIGTERM, &oldTerm_, nullptr);
  ::sigaction(SIGHUP, &oldHup_, nullptr);
  ::sigaction(SIGWINCH, &oldWinch_, nullptr);
  ::sigaction(SIGPIPE, &oldPipe_, nullptr);
  signalsInstalled_ = false;
}

}  // namespace host
