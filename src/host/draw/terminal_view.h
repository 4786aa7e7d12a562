#pragma once

#include <string>

#include "console/run_observer.h"
#include "host/draw/escape_writer.h"
#include "host/draw/glyph_set.h"
#include "host/draw/screen_changes.h"
#include "host/draw/terminal_codes.h"
#include "host/draw/terminal_style.h"
#include "host/posix/output_sink.h"
#include "pc/screen_observer.h"
#include "pc/video_adapter.h"

namespace host {

// How a view draws on one terminal: its escape sequences, its glyphs and how attributes
// become its styles.
struct TerminalLook {
  TerminalCodes codes = TerminalCodes::ansi();
  GlyphSet glyphs = GlyphSet::utf8();
  StyleRules styles;
};

// Shows the stand-in's screen in a terminal window: PC row r, column c at the window's row r,
// column c; the border colour right of and below the 80 x 25 cells in a larger window; a
// smaller one clips. At the end of each console call it writes the cells that changed (as
// ScreenChanges finds them), in their styles (as StyleMap maps them), through the escape
// writer, in one write. The terminal's cursor stays hidden while the intro runs (the
// hand-over places it), and a beep is silent: code 7 never reaches the terminal as its bell.
// A terminal with synchronized output gets what is drawn up to each still as one update,
// so no half-drawn still is shown, and each repaint between stills as one of its own.
class TerminalView : public console::RunObserver {
 public:
  TerminalView(OutputSink& sink, const TerminalLook& look, int rows, int columns);

  // Writes every cell of the window anew (the first time on a cleared terminal), without
  // trusting anything the terminal was thought to show.
  void paintAll(const pc::VideoAdapter& video);
  // The window has a new size: repaints it whole.
  void resize(const pc::VideoAdapter& video, int rows, int columns);

  void cellChanged(const pc::VideoAdapter& video, int row, int col) override;
  void screenChanged(const pc::VideoAdapter& video) override;
  void borderChanged(const pc::VideoAdapter& video) override;
  void callEnded(const pc::VideoAdapter& video) override;
  void pauseBegins(const pc::VideoAdapter& video, int ticks) override;
  void setSynchronized(bool synchronized) { synchronized_ = synchronized; }
  // The run ends: an update begun since the last still is shown.
  void endUpdate();

 private:
  TerminalCell wanted(const pc::VideoAdapter& video, int row, int col) const;
  void update(const pc::VideoAdapter& video);
  void fillBorder(const TerminalCell& cell);
  // Writes what the writer holds, an update begun first where the terminal takes them.
  void send();
  // `untilStill`: an update begun stays open until the still.
  void flush(bool untilStill);

  OutputSink& sink_;
  StyleMap styles_;
  ScreenChanges changes_;
  EscapeWriter writer_;
  bool painted_ = false;
  bool synchronized_ = false;
  bool updating_ = false;
  // The update open now was begun by the write under way (see flush).
  bool openedByThisWrite_ = false;
};

}  // namespace host
