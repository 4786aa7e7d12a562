#pragma once

#include <signal.h>
#include <termios.h>

#include <memory>

#include "host/fd_sink.h"

namespace host {

struct WindowSize {
  int rows = 25;
  int columns = 80;
};

// The terminal while the intro runs on it: keys neither echoed nor line-edited (but left
// queued for the next program), cursor hidden, autowrap off. Every way out gives the
// terminal back: the hand-over, a fatal error, SIGINT / SIGTERM / SIGHUP, and destruction.
// Only one session exists at a time, because the signal handlers share its state.
class TerminalSession {
 public:
  // A session on this process's terminal; nothing when standard output is not a terminal.
  static std::unique_ptr<TerminalSession> begin();

  // `outFd` is a terminal; its settings are changed through `inFd` when that is one too.
  TerminalSession(int inFd, int outFd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  OutputSink& output() { return sink_; }
  WindowSize windowSize() const;
  // True once after the window changed size (SIGWINCH).
  bool takeResize();

  // For the next program: settings and autowrap back, colours reset, the terminal's cursor
  // at the PC cursor (from 1) and still hidden; the screen stays as drawn.
  void handOver(int cursorRow, int cursorCol);
  // The next program did not start: the intro's settings again, for the fatal report.
  void resume();
  // After a fatal error: settings back, colours reset, autowrap on, cursor shown below the
  // 80 x 25 screen so the shell prompt does not cover it.
  void restore();

 private:
  enum class State { Running, HandedOver, Restored };
  void enterIntroMode();
  void installSignals();
  void uninstallSignals();

  FdSink sink_;
  int termFd_;
  termios saved_{};
  bool haveSettings_ = false;
  bool signalsInstalled_ = false;
  State state_ = State::Running;
  struct sigaction oldInt_ {
  }, oldTerm_{}, oldHup_{}, oldWinch_{}, oldPipe_{};
};

}  // namespace host
