#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/view_event.h"
#include "host/ask/picture_fit.h"
#include "host/ask/terminal_profile.h"
#include "host/draw/terminal_codes.h"
#include "host/posix/fd_sink.h"
#include "host/posix/stop_signals.h"
#include "pc/video_adapter.h"

namespace host {

// The text rows the stand-in's screen covers as cells.
inline constexpr int kCellScreenRows = pc::kRows;

struct WindowSize {
  int rows = pc::kRows;
  int columns = pc::kColumns;
};

// The window of `fd` as the kernel knows it (TIOCGWINSZ; the pixel fields may be 0), and
// its geometry with the cell size a terminal answered, where it did.
KernelWindow readKernelWindow(int fd);
PixelGeometry windowGeometry(int fd, int replyCellWidth = 0, int replyCellHeight = 0);

// The line for standard error when `window` is smaller than the `screen` it showed: which
// rows and columns were not shown and how to see them. Empty when nothing was cut off.
std::string unshownPartNote(WindowSize window, WindowSize screen);

// The terminal while the intro runs on it: keys neither echoed nor line-edited (but left
// queued for the next program), cursor hidden, autowrap off. Every way out gives the
// terminal back: the hand-over, a fatal error, each deadly signal, and destruction. Ctrl-Z
// (SIGTSTP) gives it back too and stops; a continue (SIGCONT) takes it again. A window
// resize and a continue are queued as view events for the run-time. Only one session exists
// at a time, because the signal handlers share its state.
class TerminalSession : public console::ViewEventSource {
 public:
  // `outFd` is a terminal; its settings are changed through `inFd` when that is one too.
  // With `draws` false (a type that cannot address the cursor) not one byte is written to
  // it; the settings are still changed. `exitLineDrawing` is the type's shift out of its
  // line-drawing set, written on every way out when the view uses that set. `codes` are the
  // type's sequences for the cursor, autowrap and the style reset.
  TerminalSession(int inFd, int outFd, bool draws = true, std::string_view exitLineDrawing = {},
                  const TerminalCodes& codes = TerminalCodes::ansi());
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts the terminal in the intro's settings and the signal handlers in place.
  bool begin(std::string* err);

  // The screen covers `rows` text rows (25 as cells; a picture's own): every way out puts
  // the cursor on the row below them.
  void setScreenRows(int rows);

  OutputSink& output() { return sink_; }
  WindowSize windowSize() const;
  // The window shows a screen of this size: when the terminal is given back for good (the
  // hand-over, a fatal error, a deadly signal) and the window is still smaller, standard
  // error says what it did not show.
  void showsScreen(WindowSize screen);
  // The window shows a picture instead, which says for itself what does not fit.
  void showsPicture();
  // The window's new size once it has stood for 50 ms after it changed (SIGWINCH: a storm
  // of them while a window is dragged gives one event), otherwise a repaint once the
  // program was continued (the terminal may show anything now). A resize repaints all of
  // the window too, so a continue queued with it is taken with it.
  std::optional<console::ViewEvent> nextEvent() override;
  // The run ends: a resize still standing its 50 ms is the next event at once, so the
  // last screen is drawn for the window as it is.
  void settleResizes();

  // For the next program: settings and autowrap back, colours reset, the terminal's cursor
  // at the start of the first row below the screen's `rows` text rows (25 as cells), where
  // the next program writes, and still hidden; the screen stays as drawn. A window with no
  // row below them gets the cursor on their last row: nothing scrolls.
  bool handOver(int rows, std::string* err);
  // The bytes of handOver, the cursor to `cursorRow` (from 1), and of restore, in `codes`.
  static std::string handOverBytes(int cursorRow, std::string_view exitLineDrawing,
                                   const TerminalCodes& codes = TerminalCodes::ansi());
  static std::string restoreBytes(std::string_view exitLineDrawing, int rows = kCellScreenRows,
                                  const TerminalCodes& codes = TerminalCodes::ansi());
  // The end of a terminal of the view's own, as large as the screen (a recording): colours
  // reset, autowrap on and the cursor shown at the start of the screen's last row, with no
  // line feed, so that a player's screen of the same size keeps every row.
  static std::string ownScreenEndBytes(int rows = kCellScreenRows,
                                       const TerminalCodes& codes = TerminalCodes::ansi());

  // The next program did not start: the intro's settings again, for the fatal report.
  bool resume(std::string* err);
  // After a fatal error: settings back, colours reset, autowrap on, cursor shown below the
  // 80 x 25 screen so the shell prompt does not cover it.
  bool restore(std::string* err);

 private:
  enum class State { Idle, Running, HandedOver, Restored };
  bool setSettings(const termios& settings, std::string* err);
  bool enterIntroMode(std::string* err);
  void write(std::string_view bytes);
  std::string windowNote() const;
  void writeWindowNote(bool belowTheWindow);
  void noteResizes();
  void installSignals();
  void uninstallSignals();

  FdSink sink_;
  int termFd_;
  bool draws_;
  std::string exitLineDrawing_;
  TerminalCodes codes_;
  int screenRows_ = kCellScreenRows;
  termios saved_{};
  termios intro_{};
  bool haveSettings_ = false;
  bool signalsInstalled_ = false;
  State state_ = State::Idle;
  std::optional<WindowSize> screen_;
  int seenResizes_ = 0;
  bool resizePending_ = false;
  long long lastResizeNs_ = 0;
  // The actions found at start, by signal number.
  std::array<struct sigaction, NSIG> oldActions_{};
};

}  // namespace host
