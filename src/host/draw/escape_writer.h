#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/draw/glyph_set.h"
#include "host/draw/terminal_codes.h"
#include "host/draw/terminal_style.h"

namespace host {

// Writes cells to a terminal in its own escape sequences, remembering where the terminal's
// cursor is, which style is set and whether the line-drawing set is shifted in, so that it
// writes only the difference: the shortest move (on the same row a short horizontal one, or
// the glyphs in between when they are shorter), one style change with only the changed
// parts, a shift only where a glyph needs the other set. What it knows starts unknown.
// Autowrap is assumed off: a glyph in the window's last column, or in the PC screen's
// 80th, leaves the cursor where it is not relied on (terminals differ on where it stands
// after the last column, and the window may have changed size before the writer hears of
// it), so the next cell is placed with an absolute move. The bytes collect until take().
class EscapeWriter {
 public:
  EscapeWriter(TerminalCodes codes, GlyphSet glyphs, int columns);

  const GlyphSet& glyphs() const { return glyphs_; }

  // The window is `columns` wide now.
  void setColumns(int columns) { columns_ = columns; }
  // The terminal may be in any state now (a continue, a resize).
  void forget();

  // Autowrap off and the cursor hidden: the terminal as the writer needs it.
  void takeTerminal();
  // Resets the style and clears the screen: every cell is then a blank in the default style.
  void clearScreen();

  // Moves the cursor to `row`, `col`; `shownRow` is what the terminal shows on that row
  // (its cells may be written again instead of a move).
  void moveTo(int row, int col, std::span<const TerminalCell> shownRow);
  void setStyle(const TerminalStyle& style);
  // The glyph of PC code `code` at the cursor, which then moves one column right.
  void writeGlyph(std::uint8_t code);

  // Fills the cells of `row` from `col` to the window's last column with `cell`, or all
  // the rows from `row` on: by an erase on a type whose erase takes the background colour
  // (bce), otherwise by the type's repeat, otherwise glyph by glyph. The cost does not grow
  // with the window in the first two ways.
  // Glyph by glyph, `drain` is called after each row once kDrainBytes wait, so that the
  // bytes of a huge window need not all be held at once.
  void fillToLineEnd(int row, int col, const TerminalCell& cell);
  void fillRowsFrom(int row, int rows, const TerminalCell& cell,
                    const std::function<void()>& drain);
  static constexpr std::size_t kDrainBytes = 1 << 16;

  // The bytes written since the last call.
  std::string take();
  // How many bytes wait for take().
  std::size_t pending() const { return out_.size(); }

 private:
  bool cursorKnown() const { return cursorRow_ >= 0; }
  std::string gapGlyphs(int col, std::span<const TerminalCell> shownRow) const;
  std::optional<std::string> styleChange(const TerminalStyle& from, const TerminalStyle& to) const;
  std::string styleFromReset(const TerminalStyle& to) const;
  bool erases(const TerminalCell& cell) const;
  void fillGlyphs(const TerminalCell& cell, int count);
  void put(std::string_view bytes);

  TerminalCodes codes_;
  GlyphSet glyphs_;
  int columns_;
  // The terminal's cursor (from 0): row -1 when unknown.
  int cursorRow_ = -1;
  int cursorCol_ = 0;
  std::optional<TerminalStyle> style_;
  // Whether the terminal is in its line-drawing set; unknown until a glyph sets it.
  std::optional<bool> inLineDrawing_;
  std::string out_;
};

}  // namespace host
