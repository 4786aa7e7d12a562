#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/run_observer.h"
#include "host/colour_depth.h"
#include "host/glyph_set.h"
#include "host/output_sink.h"
#include "pc/screen_observer.h"
#include "pc/video_adapter.h"

namespace host {

// Shows the stand-in's screen in a terminal window: PC row r, column c at the window's row r,
// column c; the border colour right of and below the 80 x 25 cells in a larger window; a
// smaller one clips. It keeps a copy of what the terminal shows, and at the end of each
// console call writes only the cells that differ, in one write. The terminal's cursor stays
// hidden while the intro runs (the hand-over places it), and a beep is silent: code 7
// never reaches the terminal as its bell. Glyphs come from `glyphs`; with eight colours a
// bright foreground is shown bold when `boldBrightens` (the type has a bold mode),
// otherwise as its dark colour.
class TerminalView : public console::RunObserver {
 public:
  // What a terminal cell shows: colours are PC colours 0-15, -1 the terminal's default.
  struct Style {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Style&) const = default;
  };

  TerminalView(OutputSink& sink, ColourDepth depth, int rows, int columns,
               GlyphSet glyphs = GlyphSet::utf8(), bool boldBrightens = true);

  // Writes every cell of the window anew (the first time on a cleared terminal), without
  // trusting anything the terminal was thought to show.
  void paintAll(const pc::VideoAdapter& video);
  // The window has a new size: repaints it whole.
  void resize(const pc::VideoAdapter& video, int rows, int columns);

  void cellChanged(const pc::VideoAdapter& video, int row, int col) override;
  void screenChanged(const pc::VideoAdapter& video) override;
  void borderChanged(const pc::VideoAdapter& video) override;
  void callEnded(const pc::VideoAdapter& video) override;

 private:
  struct Shown {
    std::uint8_t ch = ' ';
    Style style;
    bool known = false;
    bool operator==(const Shown&) const = default;
  };

  bool monochrome(const pc::VideoAdapter& video) const;
  Style inDepth(Style style) const;
  Shown wanted(const pc::VideoAdapter& video, int row, int col) const;
  Shown& shown(int row, int col) { return shadow_[row * columns_ + col]; }
  void forgetTerminal();
  void markAllDirty();
  void update(const pc::VideoAdapter& video);
  void updateCell(const pc::VideoAdapter& video, int row, int col);
  void moveTo(int row, int col);
  bool writeThroughGap(int row, int col);
  void setStyle(const Style& style);
  void writeGlyph(std::uint8_t code);
  std::string styleParams(const Style& style) const;
  std::string changedParams(const Style& from, const Style& to) const;
  void flush();

  OutputSink& sink_;
  ColourDepth depth_;
  GlyphSet glyphs_;
  bool boldBrightens_;
  int rows_;
  int columns_;
  std::vector<Shown> shadow_;
  std::vector<bool> dirty_;  // the 80 x 25 PC cells
  // Rows holding a dirty cell: most console calls touch one row, so update() skips the rest.
  std::array<bool, pc::kRows> dirtyRows_{};
  bool borderDirty_ = false;
  bool anyDirty_ = false;
  bool painted_ = false;
  // The terminal's cursor (from 0) and SGR state; unknown until set.
  int cursorRow_ = -1;
  int cursorCol_ = -1;
  Style style_;
  bool styleKnown_ = false;
  // Whether the terminal is in its line-drawing set; unknown until a glyph sets it.
  std::optional<bool> inLineDrawing_;
  std::string out_;
};

}  // namespace host
