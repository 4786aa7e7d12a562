#include "host/terminal/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/ask/picture_fit.h"
#include "host/draw/terminal_codes.h"
#include "host/posix/posix_io.h"
#include "host/terminal/terminal_conversation.h"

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
  std::array<char, 256> giveBack{};
  std::size_t giveBackSize = 0;
  // Cursor hidden, autowrap off.
  std::array<char, 128> takeBack{};
  std::size_t takeBackSize = 0;
  // The line for standard error when the window is too small for the screen, in two
  // buffers: the handler reads the one `note` names while the other is being filled.
  std::array<std::array<char, 256>, 2> notes{};
  std::array<std::size_t, 2> noteSizes{};
  volatile sig_atomic_t note = 0;
};
SignalState signalState;
// Counts SIGWINCH, so that a resize is seen as new however many came before it.
volatile sig_atomic_t resizes = 0;
volatile sig_atomic_t continued = 0;

// A window being dragged sends a resize every few milliseconds: its repaint waits until
// the size has stood this long, so a storm of them costs one repaint.
constexpr long long kResizeSettleNs = 50'000'000;

long long monotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

template <std::size_t N>
std::size_t copyInto(std::array<char, N>& to, std::string_view bytes) {
  const std::size_t size = std::min(bytes.size(), N);
  if (size > 0) std::memcpy(to.data(), bytes.data(), size);
  return size;
}

std::string takeBackBytes(const TerminalCodes& codes) {
  return std::string(codes.hideCursor()) + std::string(codes.autowrapOff());
}

void giveTerminalBack() {
  if (signalState.haveSettings) ::tcsetattr(signalState.termFd, TCSANOW, &signalState.saved);
  writeAllFromSignal(signalState.outFd, signalState.giveBack.data(), signalState.giveBackSize);
}

// For good: the terminal back, then what the window did not show.
void giveTerminalBackAtTheEnd() {
  giveTerminalBack();
  const int note = signalState.note;
  writeAllFromSignal(STDERR_FILENO, signalState.notes[note].data(), signalState.noteSizes[note]);
}

void publishNote(std::string_view line) {
  const int next = 1 - signalState.note;
  signalState.noteSizes[next] = copyInto(signalState.notes[next], line);
  signalState.note = next;
}

std::string range(const char* one, const char* many, int first, int last) {
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

void takeTerminal() {
  if (signalState.haveSettings) ::tcsetattr(signalState.termFd, TCSANOW, &signalState.intro);
  writeAllFromSignal(signalState.outFd, signalState.takeBack.data(), signalState.takeBackSize);
  continued = 1;
}

// The answers still owed are taken in first, so that none reaches the shell, and the keys
// typed go back to it; except after the interrupt and quit keys, on which the terminal
// throws away the keys it holds (unless NOFLSH is set), and the keys held here with them.
extern "C" void onEndingSignal(int signal) {
  const bool flushes = (signal == SIGINT || signal == SIGQUIT) && signalState.haveSettings &&
                       (signalState.intro.c_lflag & NOFLSH) == 0;
  endConversationFromSignal(!flushes);
  giveTerminalBackAtTheEnd();
  ::_exit(128 + signal);
}

// A fault: the terminal back, then the signal again with its default action, which ends the
// process (with a core dump where the limits allow one) before raise returns.
extern "C" void onFault(int signal) {
  giveTerminalBackAtTheEnd();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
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
  resizes = resizes + 1;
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

// Each deadly signal, then the stop, the continue and the window-size change.
std::vector<Handler> handlers() {
  std::vector<Handler> list;
  for (const DeadlySignal& deadly : deadlySignals()) {
    list.push_back({deadly.number, deadly.fault ? onFault : onEndingSignal});
  }
  list.push_back({SIGTSTP, onStop});
  list.push_back({SIGCONT, onContinue});
  list.push_back({SIGWINCH, onResize});
  return list;
}

}  // namespace

KernelWindow readKernelWindow(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) size = winsize{};
  return {size.ws_row, size.ws_col, size.ws_xpixel, size.ws_ypixel};
}

PixelGeometry windowGeometry(int fd, int replyCellWidth, int replyCellHeight) {
  const KernelWindow w = readKernelWindow(fd);
  return pixelGeometry(w.rows, w.columns, w.xPixels, w.yPixels, replyCellWidth, replyCellHeight);
}

std::string TerminalSession::handOverBytes(int cursorRow, std::string_view exitLineDrawing,
                                           const TerminalCodes& codes) {
  return std::string(codes.resetStyle()) + std::string(exitLineDrawing) +
         std::string(codes.autowrapOn()) + codes.cursorTo(std::max(cursorRow, 1) - 1, 0);
}

// The cursor goes to the line below the screen's `rows` (a window of that many rows or
// fewer scrolls up one line for it), so that the shell's lines start under the screen.
std::string TerminalSession::restoreBytes(std::string_view exitLineDrawing, int rows,
                                          const TerminalCodes& codes) {
  return handOverBytes(rows, exitLineDrawing, codes) + "\r\n" + std::string(codes.showCursor());
}

std::string TerminalSession::ownScreenEndBytes(int rows, const TerminalCodes& codes) {
  return std::string(codes.resetStyle()) + std::string(codes.autowrapOn()) +
         codes.cursorTo(std::max(rows, 1) - 1, 0) + std::string(codes.showCursor());
}

// Without a terminal on `inFd`, the settings are changed through `outFd`: it is the same
// terminal, and a descriptor of our own would be closed before the next program starts.
TerminalSession::TerminalSession(int inFd, int outFd, bool draws, std::string_view exitLineDrawing,
                                 const TerminalCodes& codes)
    : sink_(outFd),
      termFd_(::isatty(inFd) ? inFd : outFd),
      draws_(draws),
      exitLineDrawing_(exitLineDrawing),
      codes_(codes) {}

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
      draws_ ? copyInto(signalState.giveBack, restoreBytes(exitLineDrawing_, screenRows_, codes_))
             : 0;
  signalState.takeBackSize = draws_ ? copyInto(signalState.takeBack, takeBackBytes(codes_)) : 0;
  continued = 0;
  seenResizes_ = resizes;
  resizePending_ = false;
  publishNote({});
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
      draws_ ? copyInto(signalState.giveBack, restoreBytes(exitLineDrawing_, screenRows_, codes_))
             : 0;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

WindowSize TerminalSession::windowSize() const {
  const PixelGeometry window = windowGeometry(sink_.fd());
  if (window.rows == 0 || window.columns == 0) return WindowSize{};
  return WindowSize{window.rows, window.columns};
}

std::string unshownPartNote(WindowSize window, WindowSize screen) {
  const bool rowsCut = window.rows < screen.rows;
  const bool columnsCut = window.columns < screen.columns;
  if (!rowsCut && !columnsCut) return {};
  std::string unshown;
  if (rowsCut) unshown = range("row", "rows", window.rows + 1, screen.rows);
  if (rowsCut && columnsCut) unshown += " and ";
  if (columnsCut) unshown += range("column", "columns", window.columns + 1, screen.columns);
  return "intro: the " + std::to_string(window.columns) + " x " + std::to_string(window.rows) +
         " window did not show " + unshown + " of the " + std::to_string(screen.columns) + " x " +
         std::to_string(screen.rows) +
         " screen: enlarge it, or see all of it with --record or --screenshot\n";
}

void TerminalSession::showsScreen(WindowSize screen) {
  screen_ = screen;
  publishNote(unshownPartNote(windowSize(), screen));
}

void TerminalSession::showsPicture() {
  screen_.reset();
  publishNote({});
}

std::string TerminalSession::windowNote() const {
  return screen_ ? unshownPartNote(windowSize(), *screen_) : std::string();
}

// The note goes to standard error; when that is a terminal too, it starts on a line of its
// own below what the window shows.
void TerminalSession::writeWindowNote(bool belowTheWindow) {
  const std::string note = windowNote();
  if (note.empty()) return;
  if (belowTheWindow && ::isatty(STDERR_FILENO)) {
    write(std::string(codes_.resetStyle()) + exitLineDrawing_ + std::string(codes_.autowrapOn()) +
          codes_.cursorTo(windowSize().rows - 1, 0) + "\r\n");
  }
  std::string ignored;
  writeAll(STDERR_FILENO, note, &ignored);
}

void TerminalSession::noteResizes() {
  const int count = resizes;
  if (count == seenResizes_) return;
  seenResizes_ = count;
  resizePending_ = true;
  lastResizeNs_ = monotonicNs();
}

void TerminalSession::settleResizes() {
  noteResizes();
  lastResizeNs_ -= kResizeSettleNs;
}

std::optional<console::ViewEvent> TerminalSession::nextEvent() {
  noteResizes();
  if (resizePending_ && monotonicNs() - lastResizeNs_ >= kResizeSettleNs) {
    resizePending_ = false;
    continued = 0;
    const WindowSize size = windowSize();
    if (screen_) publishNote(unshownPartNote(size, *screen_));
    return console::ViewEvent{console::ViewEvent::Kind::Resized, size.rows, size.columns};
  }
  if (continued != 0) {
    continued = 0;
    return console::ViewEvent{console::ViewEvent::Kind::Repaint};
  }
  return std::nullopt;
}

// Never a line feed: a window with no row below the screen keeps all of it.
bool TerminalSession::handOver(int rows, std::string* err) {
  if (state_ != State::Running) return true;
  const bool given = setSettings(saved_, err);
  writeWindowNote(true);
  write(
      handOverBytes(std::min(rows + 1, std::max(windowSize().rows, 1)), exitLineDrawing_, codes_));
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
  write(restoreBytes(exitLineDrawing_, screenRows_, codes_));
  writeWindowNote(false);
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
  write(takeBackBytes(codes_));
  return set;
}

void TerminalSession::write(std::string_view bytes) {
  if (draws_) sink_.write(bytes);
}

void TerminalSession::installSignals() {
  if (signalsInstalled_) return;
  for (const Handler& h : handlers()) setHandler(h.signal, h.handler, &oldActions_[h.signal]);
  signalsInstalled_ = true;
}

void TerminalSession::uninstallSignals() {
  if (!signalsInstalled_) return;
  for (const Handler& h : handlers()) ::sigaction(h.signal, &oldActions_[h.signal], nullptr);
  signalsInstalled_ = false;
}

}  // namespace host
