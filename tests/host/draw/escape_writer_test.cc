#include "host/draw/escape_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::EscapeWriter;
using host::TerminalCell;
using host::TerminalCodes;
using host::TerminalColour;
using host::TerminalStyle;

constexpr int kColumns = 80;

TerminalStyle colours(int fg, int bg) {
  return TerminalStyle{.fg = TerminalColour::palette(fg), .bg = TerminalColour::palette(bg)};
}

// A row as the terminal shows it: blanks in `style` everywhere.
std::vector<TerminalCell> blankRow(const TerminalStyle& style) {
  return std::vector<TerminalCell>(kColumns, TerminalCell{' ', style, true});
}

// An ANSI terminal just cleared: the cursor is unknown, the style the default.
EscapeWriter clearedAnsiWriter(host::GlyphSet glyphs = host::GlyphSet::utf8()) {
  EscapeWriter writer(TerminalCodes::ansi(), std::move(glyphs), kColumns);
  writer.clearScreen();
  writer.take();
  return writer;
}

void writeAt(EscapeWriter& writer, int row, int col, const TerminalStyle& style, char ch,
             const std::vector<TerminalCell>& shownRow) {
  writer.moveTo(row, col, shownRow);
  writer.setStyle(style);
  writer.writeGlyph(static_cast<std::uint8_t>(ch));
}

TEST(EscapeWriter, TakesTheTerminalAndClearsItInItsDefaultColours) {
  EscapeWriter writer(TerminalCodes::ansi(), host::GlyphSet::utf8(), kColumns);
  writer.takeTerminal();
  writer.clearScreen();
  EXPECT_EQ(writer.take(), "\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J");
  EXPECT_EQ(writer.take(), "");
}

TEST(EscapeWriter, MovesOnTheSameRowByAShortMoveOrByWritingTheCellsBetween) {
  EscapeWriter writer = clearedAnsiWriter();
  const TerminalStyle grey = colours(7, 0);
  const std::vector<TerminalCell> row = blankRow(grey);
  writeAt(writer, 0, 0, grey, 'A', row);
  EXPECT_EQ(writer.take(), "\x1b[H\x1b[37;40mA");
  // Two blanks already shown in the current style cost less than a move over them.
  writeAt(writer, 0, 3, grey, 'B', row);
  EXPECT_EQ(writer.take(), "  B");
  // Fourteen columns on: a move forward.
  writeAt(writer, 0, 18, grey, 'C', row);
  EXPECT_EQ(writer.take(), "\x1b[14CC");
  // One column on, across a cell in another style: the one-column move.
  std::vector<TerminalCell> mixed = row;
  mixed[19].style = colours(7, 4);
  writeAt(writer, 0, 20, grey, 'D', mixed);
  EXPECT_EQ(writer.take(), "\x1b[CD");
  // Back on the same row, and another row: a cursor position, short where it can be.
  writeAt(writer, 0, 5, grey, 'E', row);
  EXPECT_EQ(writer.take(), "\x1b[1;6HE");
  writeAt(writer, 2, 0, grey, 'F', row);
  EXPECT_EQ(writer.take(), "\x1b[3HF");
  // The next cell needs no move at all.
  writeAt(writer, 2, 1, grey, 'G', row);
  EXPECT_EQ(writer.take(), "G");
}

TEST(EscapeWriter, AfterTheLastColumnTheCursorIsPlacedAgain) {
  EscapeWriter writer = clearedAnsiWriter();
  const TerminalStyle grey = colours(7, 0);
  const std::vector<TerminalCell> row = blankRow(grey);
  writeAt(writer, 4, kColumns - 1, grey, 'Z', row);
  writer.take();
  // With autowrap off the terminal's cursor may stay in the last column: not relied on.
  writeAt(writer, 5, 0, grey, 'a', row);
  EXPECT_EQ(writer.take(), "\x1b[6Ha");
  // Nor on the same row: a move relative to a column the cursor may not be in would land
  // one short, so the way back is a whole cursor position.
  writeAt(writer, 5, kColumns - 1, grey, 'z', row);
  writer.take();
  writeAt(writer, 5, 3, grey, 'b', row);
  EXPECT_EQ(writer.take(), "\x1b[6;4Hb");
}

TEST(EscapeWriter, SetsOnlyTheChangedPartsOfTheStyleOrResetsWhenThatIsShorter) {
  EscapeWriter writer = clearedAnsiWriter();
  const std::vector<TerminalCell> row = blankRow(TerminalStyle{});
  // Yellow on blue from the default, then white on blue: the foreground only.
  writeAt(writer, 0, 0, colours(11, 4), 'A', row);
  writeAt(writer, 0, 1, colours(15, 4), 'B', row);
  EXPECT_EQ(writer.take(), "\x1b[H\x1b[93;44mA\x1b[97mB");
  // Blink and underline on: the two attributes alone.
  TerminalStyle busy = colours(15, 4);
  busy.blink = true;
  busy.underline = true;
  writeAt(writer, 0, 2, busy, 'C', row);
  EXPECT_EQ(writer.take(), "\x1b[4;5mC");
  // Everything different at once: a reset is shorter than turning each part off.
  writeAt(writer, 0, 3, colours(0, 0), 'D', row);
  EXPECT_EQ(writer.take(), "\x1b[0;30;40mD");
  // Back to the defaults: colours to their defaults.
  writeAt(writer, 0, 4, TerminalStyle{}, 'E', row);
  EXPECT_EQ(writer.take(), "\x1b[0mE");
  // The same style again costs nothing.
  writeAt(writer, 0, 5, TerminalStyle{}, 'F', row);
  EXPECT_EQ(writer.take(), "F");
}

TEST(EscapeWriter, WritesTheDepthsColourForms) {
  struct Case {
    TerminalColour fg, bg;
    const char* sgr;
  };
  const Case cases[] = {
      {TerminalColour::palette(1), TerminalColour::palette(6), "\x1b[0;31;46m"},
      {TerminalColour::palette(9), TerminalColour::palette(12), "\x1b[0;91;104m"},
      {TerminalColour::palette(203), TerminalColour::palette(130), "\x1b[0;38;5;203;48;5;130m"},
      {TerminalColour::direct({255, 85, 85}), TerminalColour::direct({170, 85, 0}),
       "\x1b[0;38;2;255;85;85;48;2;170;85;0m"},
  };
  for (const Case& c : cases) {
    EscapeWriter writer(TerminalCodes::ansi(), host::GlyphSet::utf8(), kColumns);
    writer.setStyle(TerminalStyle{.fg = c.fg, .bg = c.bg});
    EXPECT_EQ(writer.take(), c.sgr);
  }
}

TEST(EscapeWriter, ShiftsIntoTheLineDrawingSetOnlyWhereTheGlyphChangesSet) {
  host::TerminalType type;
  type.lineDrawingPairs = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  type.enterLineDrawing = "\x1b(0";
  type.exitLineDrawing = "\x1b(B";
  EscapeWriter writer = clearedAnsiWriter(host::GlyphSet::lineDrawing(type));
  const std::vector<TerminalCell> row = blankRow(TerminalStyle{});
  // A double frame corner, a double rule, a shade, e with diaeresis, a single rule.
  const std::uint8_t codes[] = {0xC9, 0xCD, 0xB1, 0x89, 0xC4};
  writer.moveTo(0, 0, row);
  for (const std::uint8_t code : codes) writer.writeGlyph(code);
  EXPECT_EQ(writer.take(), "\x1b[H\x1b(0lqa\x1b(Be\x1b(0q");
}

TEST(EscapeWriter, AfterForgettingNothingIsTrusted) {
  EscapeWriter writer = clearedAnsiWriter();
  const std::vector<TerminalCell> row = blankRow(colours(7, 0));
  writeAt(writer, 3, 3, colours(7, 0), 'A', row);
  writer.take();
  writer.forget();
  // The same place and style as far as the writer knew: both are written again.
  writeAt(writer, 3, 4, colours(7, 0), 'B', row);
  EXPECT_EQ(writer.take(), "\x1b[4;5H\x1b[0;37;40mB");
}

}  // namespace
