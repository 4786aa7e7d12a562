/*
 * Drives a TerminalView with changes to a VideoAdapter and checks both the exact bytes it writes
 * and the screen those bytes leave on a small terminal model. ViewFixture registers the view as
 * the adapter's observer; callEnded() lets the view write to a StringSink, and feedNew() passes
 * the new bytes on to a MiniTerminal. Cursor, pen and grid carry over from one step to the next,
 * so where a test compares exact bytes the order of its changes matters. Adapter positions count
 * from 1, those of MiniTerminal from 0.
 */
#include "host/terminal_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/utf8.h"
#include "pc/code_page_437.h"
#include "render/pc_palette.h"

namespace {

using host::ColourDepth;
using host::TerminalView;
using pc::Cell;
using pc::DisplayClass;
using pc::VideoAdapter;

// Keeps the output twice: joined in `all` for comparing bytes, and call by call in `writes` for
// counting them. An empty write would count as well.
struct StringSink : host::OutputSink {
  void write(std::string_view bytes) override {
    all += bytes;
    writes.emplace_back(bytes);
  }
  std::string all;
  std::vector<std::string> writes;
};

// Just enough of a terminal to see what the view leaves on it: CUP, CUF, SGR, ED, the
// private modes and UTF-8 text. Anything else, a raw control byte or a move outside the
// window is written down as a fault.
class MiniTerminal {
 public:
  // Serves both as a cell of the grid and as the pen. Colours are kept as text in the form they
  // were asked for, so "16:1" and "256:1" stay different.
  struct Glyph {
    std::string text = " ";
    std::string fg, bg;  // "" default, "rgb:r,g,b", "256:n" or "16:n"
    bool bold = false, underline = false, blink = false, reverse = false;
  };

  MiniTerminal(int rows, int columns) { resize(rows, columns); }

  // Empties the grid but leaves cursor, pen and modes as they were, so the view has to repaint the
  // whole window after it.
  void resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    grid_.assign(static_cast<std::size_t>(rows * columns), Glyph{});
  }

  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      // Only ESC followed by "[" is taken as a sequence. With any other ESC the byte itself is
      // noted as control byte 27 and what follows is read as text, so character set switches such
      // as ESC ( 0 do not pass here.
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        i = sequence(bytes, i + 2);
      } else if (b < 0x20 || b == 0x7f) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        std::size_t length = 1;
        // decodeUtf8() sets `length` to the size of the character at `i`. On failure one byte is
        // skipped, so reading picks up again at the next valid character.
        if (!host::decodeUtf8(bytes, i, length)) {
          faults.push_back("byte that is not UTF-8: " + std::to_string(b));
          ++i;
          continue;
        }
        text(bytes.substr(i, length));
        i += length;
      }
    }
  }

  // Counts from 0 and checks no range: the cell set with setCell(2, 1, ...) is read with at(1, 0).
  const Glyph& at(int row, int col) const {
    return grid_[static_cast<std::size_t>(row * columns_ + col)];
  }

  std::vector<std::string> faults;
  // Both modes start switched on, so a test that finds them off knows that the view's own bytes
  // did it.
  bool autowrap = true;
  bool cursorVisible = true;

 private:
  // Takes the index just after "[" and returns the one after the final byte. For "20;3H" the
  // parameters become {20, 3} and the final byte 'H'.
  std::size_t sequence(std::string_view bytes, std::size_t i) {
    const bool isPrivate = i < bytes.size() && bytes[i] == '?';
    if (isPrivate) ++i;
    std::vector<int> params;
    std::string number;
    while (i < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
      if (bytes[i] == ';') {
        params.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += bytes[i];
      }
      ++i;
    }
    // The last parameter has no semicolon after it and is added here. Without digits or semicolons
    // the list stays empty, which lets a bare "H" or "m" take its default.
    if (!number.empty() || !params.empty())
      params.push_back(number.empty() ? 0 : std::stoi(number));
    // A sequence cut off at the end of the bytes gets '\0' as its final byte and lands in the
    // unknown branch. The index returned is then past the end, which stops the loop in feed().
    const char final = i < bytes.size() ? bytes[i] : '\0';
    const int p0 = params.empty() ? 0 : params[0];
    if (isPrivate && (final == 'h' || final == 'l') && p0 == 7) {
      autowrap = final == 'h';
    } else if (isPrivate && (final == 'h' || final == 'l') && p0 == 25) {
      cursorVisible = final == 'h';
    } else if (final == 'H') {
      // Parameters count from 1, and a missing one or a 0 means 1: "H" goes to (0, 0) and "3H" to
      // (2, 0).
      moveTo(std::max(p0, 1) - 1, params.size() > 1 ? std::max(params[1], 1) - 1 : 0);
    } else if (final == 'C') {
      moveTo(row_, col_ + std::max(p0, 1));
    } else if (final == 'J' && p0 == 2) {
      // Cleared cells take the pen's background but none of its other styles. The cursor stays
      // where it is.
      Glyph blank;
      blank.bg = pen_.bg;
      std::fill(grid_.begin(), grid_.end(), blank);
    } else if (final == 'm') {
      sgr(params.empty() ? std::vector<int>{0} : params);
    } else {
      faults.push_back(std::string("unknown sequence ending ") + final);
    }
    return i + 1;
  }

  void moveTo(int row, int col) {
    // The move is noted and then clamped, so a wrong position shows up as a fault and not as a
    // write outside the grid.
    if (row >= rows_ || col >= columns_) faults.push_back("move outside the window");
    row_ = std::min(row, rows_ - 1);
    col_ = std::min(col, columns_ - 1);
  }

  // Enters with `i` on the 38 or 48 and leaves it on the last number used, because the loop in
  // sgr() steps on from there. In 38;2;255;85;85;48;... it moves from 0 to 4, and the loop goes on
  // with the 48 at 5. An incomplete colour gives "?", which matches no expected value.
  static std::string colour(const std::vector<int>& p, std::size_t& i) {
    if (i + 2 < p.size() && p[i + 1] == 5) {
      i += 2;
      return "256:" + std::to_string(p[i]);
    }
    if (i + 4 < p.size() && p[i + 1] == 2) {
      i += 4;
      return "rgb:" + std::to_string(p[i - 2]) + "," + std::to_string(p[i - 1]) + "," +
             std::to_string(p[i]);
    }
    return "?";
  }

  // Each style a Glyph keeps, with the SGR numbers that set and clear it.
  struct StyleSwitch {
    int on;
    int off;
    bool Glyph::*flag;
  };
  // Only bold, underline, blink and reverse are known. Another style, such as italic (3), ends up
  // as an unknown SGR fault.
  static constexpr StyleSwitch kSwitches[] = {{1, 22, &Glyph::bold},
                                              {4, 24, &Glyph::underline},
                                              {5, 25, &Glyph::blink},
                                              {7, 27, &Glyph::reverse}};

  // Sets or clears one style; false when `n` is none of theirs.
  bool switchStyle(int n) {
    for (const StyleSwitch& s : kSwitches) {
      if (n == s.on || n == s.off) {
        // The on number sets the flag and the off number clears it: 1 makes bold true, 22 makes it
        // false.
        pen_.*s.flag = n == s.on;
        return true;
      }
    }
    return false;
  }

  void sgr(const std::vector<int>& p) {
    // Codes apply from left to right, so in 0;30;40 the reset comes first and the two colours
    // survive it. Bright codes are stored as 8 to 15: 93 becomes "16:11".
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int n = p[i];
      if (n == 0)
        pen_ = Glyph{};
      else if (switchStyle(n))
        continue;
      else if (n >= 30 && n <= 37)
        pen_.fg = "16:" + std::to_string(n - 30);
      else if (n >= 90 && n <= 97)
        pen_.fg = "16:" + std::to_string(n - 90 + 8);
      else if (n >= 40 && n <= 47)
        pen_.bg = "16:" + std::to_string(n - 40);
      else if (n >= 100 && n <= 107)
        pen_.bg = "16:" + std::to_string(n - 100 + 8);
      else if (n == 39)
        pen_.fg = "";
      else if (n == 49)
        pen_.bg = "";
      else if (n == 38)
        pen_.fg = colour(p, i);
      else if (n == 48)
        pen_.bg = colour(p, i);
      else
        faults.push_back("unknown SGR " + std::to_string(n));
    }
  }

  void text(std::string_view glyph) {
    // moveTo() and the last line here keep the column inside the grid, so this is reached only
    // after resize() has narrowed it and text comes before a new position.
    if (col_ >= columns_) faults.push_back("text past the last column");
    // The view has to switch autowrap off before its first glyph; otherwise text in the last
    // column could wrap or scroll a real terminal.
    if (autowrap) faults.push_back("text written with autowrap on");
    Glyph g = pen_;
    g.text = std::string(glyph);
    grid_[static_cast<std::size_t>(row_ * columns_ + std::min(col_, columns_ - 1))] = g;
    // The cursor stays on the last column, as on a terminal without autowrap, so more text there
    // replaces the same cell.
    if (col_ < columns_ - 1) ++col_;
  }

  int rows_ = 0, columns_ = 0;
  int row_ = 0, col_ = 0;
  Glyph pen_;
  std::vector<Glyph> grid_;
};

// Uses the same spelling as MiniTerminal::colour(), so that both sides compare as plain strings.
std::string rgb(int pcColour) {
  const render::Rgb c = render::kPcPalette[pcColour];
  return "rgb:" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The terminal shows the adapter's visible cells in exact PC colours, the border around.
void expectShowsInTrueColour(const MiniTerminal& term, const VideoAdapter& video, int rows,
                             int columns) {
  // Comparing with an empty list, and not just asking for empty(), prints the faults when there
  // are some.
  EXPECT_EQ(term.faults, std::vector<std::string>{});
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      const auto& shown = term.at(row, col);
      const std::string got =
          shown.text + "|" + shown.fg + "|" + shown.bg + "|" + (shown.blink ? "blink" : "");
      std::string want;
      if (row < 25 && col < 80) {
        const Cell cell = video.visibleCell(row + 1, col + 1);
        // The low four bits are the foreground, the next three the background and the top bit
        // blink: 0xC3 is colour 3 on 4, blinking.
        want = std::string(pc::glyphUtf8(cell.ch)) + "|" + rgb(cell.attr & 15) + "|" +
               rgb((cell.attr >> 4) & 7) + "|" + (cell.attr & 0x80 ? "blink" : "");
      } else {
        // Outside the 25 by 80 screen a border cell is a blank in foreground 7, with the border
        // colour as its background.
        want = " |" + rgb(7) + "|" + rgb(video.border()) + "|";
      }
      // Stops at the first wrong cell to avoid thousands of messages. It leaves only this helper;
      // the calling test runs on.
      ASSERT_EQ(got, want) << "at row " << row << ", column " << col;
    }
  }
}

// The bright colour codes (90-97, 100-107) in the SGR sequences of `bytes`.
std::string brightColourCodes(const std::string& bytes) {
  std::string found;
  for (auto at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    // The first of these letters ends the sequence; only those ending in 'm' carry colours.
    const auto end = bytes.find_first_of("ABCDHJKmhl", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::istringstream params(bytes.substr(at + 2, end - at - 2));
    for (std::string p; std::getline(params, p, ';');) {
      // Each number is judged alone, so the 93 in 38;5;93 would count too. Use this only on output
      // without 38 or 48 colours.
      const int n = p.empty() ? 0 : std::stoi(p);
      if ((n >= 90 && n <= 97) || (n >= 100 && n <= 107)) found += p + " ";
    }
  }
  return found;
}

struct ViewFixture {
  ViewFixture(ColourDepth depth, int rows, int columns,
              DisplayClass displayClass = DisplayClass::Vga,
              host::GlyphSet glyphs = host::GlyphSet::utf8(), bool boldBrightens = true)
      : video(displayClass),
        view(sink,
             host::TerminalLook{.glyphs = std::move(glyphs),
                                .styles = {.depth = depth, .boldBrightens = boldBrightens}},
             rows, columns),
        term(rows, columns) {
    // The view is registered before the first paint, and that paint is fed to `term` at once. What
    // feedNew() returns later is therefore only the result of a test's own changes.
    video.addObserver(&view);
    view.paintAll(video);
    feedNew();
  }
  // The bytes written since the last call, fed to the mini terminal.
  std::string feedNew() {
    // `fed` marks how much of `sink.all` the terminal has seen. With nothing new this gives an
    // empty string.
    std::string bytes = sink.all.substr(fed);
    fed = sink.all.size();
    term.feed(bytes);
    return bytes;
  }
  // Makes one console call out of all the cells: they are set first and the view is told once, so
  // the result holds the bytes for the whole group.
  std::string change(std::initializer_list<std::tuple<int, int, Cell>> cells) {
    for (const auto& [row, col, cell] : cells) video.setCell(row, col, cell);
    view.callEnded(video);
    return feedNew();
  }

  // Members are built in this order, whatever the constructor lists. The sink has to come before
  // the view that writes to it, and `fed` is 0 before the constructor's body calls feedNew().
  StringSink sink;
  VideoAdapter video;
  TerminalView view;
  MiniTerminal term;
  std::size_t fed = 0;
};

TEST(TerminalView, TerminalEndsUpShowingTheAdapterAfterChangesScrollsBorderAndResizes) {
  ViewFixture f(ColourDepth::TrueColour, 28, 86);
  EXPECT_FALSE(f.term.autowrap);
  EXPECT_FALSE(f.term.cursorVisible);
  unsigned seed = 12345;
  // A fixed seed and wrapping unsigned arithmetic give the same numbers on each run; the result is
  // the 15 bits from bit 16 up.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int call = 0; call < 200; ++call) {
    for (int n = 0; n < 7; ++n) {
      // The compiler may draw the row and column numbers in either order. That does no harm, since
      // the end result is compared with the adapter and not with fixed cells.
      f.video.setCell(1 + static_cast<int>(next() % 25), 1 + static_cast<int>(next() % 80),
                      Cell{static_cast<std::uint8_t>(next()), static_cast<std::uint8_t>(next())});
    }
    // Scrolls in calls 10, 60, 110 and 160, and sets the border in calls 30, 90 and 150, so both
    // mix with pending cell changes.
    if (call % 50 == 10) f.video.scrollUp(3, 20, 0x1e);
    if (call % 60 == 30) f.video.setBorder(static_cast<int>(next() % 16));
    f.view.callEnded(f.video);
    f.feedNew();
  }
  expectShowsInTrueColour(f.term, f.video, 28, 86);

  // The first window cuts the screen off in both directions, the second leaves room for a border
  // in both.
  for (const auto& [rows, columns] : {std::pair{20, 60}, std::pair{30, 100}}) {
    f.view.resize(f.video, rows, columns);
    // Has to come before feedNew(): the repaint for 30 by 100 would otherwise count as moves
    // outside the old 20 by 60 grid.
    f.term.resize(rows, columns);
    f.feedNew();
    expectShowsInTrueColour(f.term, f.video, rows, columns);
  }
}

TEST(TerminalView, WritesNothingWhenWhatTheTerminalShowsDidNotChange) {
  ViewFixture f(ColourDepth::TrueColour, 25, 80);
  EXPECT_FALSE(f.change({{5, 5, Cell{'A', 0x1e}}}).empty());
  const auto writes = f.sink.writes.size();
  f.video.setCell(5, 5, Cell{'B', 0x1e});
  f.video.setCell(5, 5, Cell{'A', 0x1e});  // back as it was before the console call ended
  f.view.callEnded(f.video);
  // Touches the whole screen, yet ends with the same picture: blanks in 0x07 and the one 'A'.
  f.video.fill(Cell{' ', 0x07});
  f.video.setCell(5, 5, Cell{'A', 0x1e});
  f.view.callEnded(f.video);
  f.view.callEnded(f.video);
  // Counting calls, not bytes, also rules out an empty write.
  EXPECT_EQ(f.sink.writes.size(), writes);
}

TEST(TerminalView, WritesEachConsoleCallInOneWrite) {
  ViewFixture f(ColourDepth::Colours256, 25, 80);
  const auto writes = f.sink.writes.size();
  // Changes 27 separate cells, at columns 1, 4 and so on up to 79, which need moves between them
  // and still have to go out together.
  for (int col = 1; col <= 80; col += 3) f.video.setCell(7, col, Cell{'x', 0x4f});
  f.video.setBorder(3);
  f.view.callEnded(f.video);
  EXPECT_EQ(f.sink.writes.size(), writes + 1);
}

TEST(TerminalView, SetsOnlyTheChangedPartsOfTheStyleAndMovesShortly) {
  // Each expectation builds on the cursor and style left by the one before. 'C' needs no colour
  // codes because 'B' left white on blue set.
  ViewFixture f(ColourDepth::Colours16, 25, 80);
  // After the full paint the cursor is unknown; styles are 7 on 0. Yellow on blue, then
  // white on blue: the second cell changes the foreground only.
  EXPECT_EQ(f.change({{1, 1, Cell{'A', 0x1e}}, {1, 2, Cell{'B', 0x1f}}}),
            "\x1b[H\x1b[93;44mA\x1b[97mB");
  // Same row: a short move forward, or writing through a blank that already has the style.
  EXPECT_EQ(f.change({{1, 2, Cell{'C', 0x1f}}, {1, 4, Cell{'D', 0x07}}}),
            "\x1b[1;2HC\x1b[C\x1b[37;40mD");
  // 'D' left the cursor on column 5, so 'E' needs no move. From column 6 to 20 is 14 steps, and
  // the blank at 21 already has the right style, so writing it is shorter than a move.
  EXPECT_EQ(f.change({{1, 5, Cell{'E', 0x07}}, {1, 20, Cell{'F', 0x07}}, {1, 22, Cell{'G', 0x07}}}),
            "E\x1b[14CF G");
  // Another row: a cursor position.
  EXPECT_EQ(f.change({{3, 1, Cell{'K', 0x07}}}), "\x1b[3HK");
  // A reset is shorter than switching blink, bright and background off one by one.
  f.change({{10, 10, Cell{'H', 0xcf}}});
  // 'H' left blink, bright white and red set. Here 0;30;40 is one byte shorter than 25;30;40.
  EXPECT_EQ(f.change({{10, 11, Cell{'I', 0x00}}}), "\x1b[0;30;40mI");
}

TEST(TerminalView, ShowsSixteenColoursWithAnsiBitOrder) {
  ViewFixture f(ColourDepth::Colours16, 25, 80);
  // PC red foreground on PC blue background: ANSI red is 1, blue 4.
  EXPECT_EQ(f.change({{2, 1, Cell{'R', 0x14}}}), "\x1b[2H\x1b[31;44mR");
  EXPECT_EQ(f.term.at(1, 0).fg, "16:1");
  EXPECT_EQ(f.term.at(1, 0).bg, "16:4");
}

TEST(TerminalView, ShowsEightColoursWithBrightForegroundsAsBoldWhereTheTypeHasBold) {
  ViewFixture bold(ColourDepth::Colours8, 25, 80);
  // Yellow (bright brown) on blue, then brown on blue, then bright white on red.
  EXPECT_EQ(
      bold.change({{2, 1, Cell{'Y', 0x1e}}, {2, 2, Cell{'b', 0x16}}, {2, 3, Cell{'W', 0x4f}}}),
      "\x1b[2H\x1b[1;33;44mY\x1b[22mb\x1b[1;37;41mW");
  // Yellow is PC 14: the bright bit becomes bold, and the remaining 6 becomes ANSI 3 once the red
  // and blue bits change places.
  EXPECT_EQ(bold.term.at(1, 0).fg, "16:3");
  EXPECT_TRUE(bold.term.at(1, 0).bold);

  // One row and one column more than the screen, so that the border is really drawn and its bright
  // colour 9 is put to the test.
  ViewFixture plain(ColourDepth::Colours8, 26, 81, DisplayClass::Vga, host::GlyphSet::utf8(),
                    false);
  EXPECT_EQ(plain.change({{2, 1, Cell{'Y', 0x1e}}}), "\x1b[2H\x1b[33;44mY");
  // No bright colour code (90-97, 100-107) anywhere, the border included.
  plain.video.setBorder(9);
  plain.view.callEnded(plain.video);
  EXPECT_EQ(brightColourCodes(plain.sink.all), "");
}

// An xterm-like line-drawing set: the frames of the PC's screen from the terminal's set,
// shifted in and out only where the glyph changes set.
TEST(TerminalView, DrawsFramesInTheTerminalsLineDrawingSetAndTheRestInAscii) {
  host::TerminalType type;
  // Both bytes of each pair are the same here, so the upper left corner goes out as "l" and the
  // horizontal rule as "q".
  type.lineDrawingPairs = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  type.enterLineDrawing = "\x1b(0";
  type.exitLineDrawing = "\x1b(B";
  ViewFixture f(ColourDepth::Colours16, 25, 80, DisplayClass::Vga,
                host::GlyphSet::lineDrawing(type));
  // A double frame corner, a double rule, a shade, e with diaeresis, a single rule.
  EXPECT_EQ(f.change({{1, 1, Cell{0xC9, 0x07}},
                      {1, 2, Cell{0xCD, 0x07}},
                      {1, 3, Cell{0xB1, 0x07}},
                      {1, 4, Cell{0x89, 0x07}},
                      {1, 5, Cell{0xC4, 0x07}}}),
            "\x1b[H\x1b(0lqa\x1b(Be\x1b(0q");
  // Every byte is ASCII.
  EXPECT_TRUE(std::all_of(f.sink.all.begin(), f.sink.all.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

TEST(TerminalView, ShowsNearestOfTheXterm256Colours) {
  ViewFixture f(ColourDepth::Colours256, 25, 80);
  f.change({{2, 1, Cell{'R', 0x6c}}});  // light red on brown
  // Xterm's cube numbers are 16 + 36r + 6g + b with levels 0 to 5: light red is nearest to 5, 1,
  // 1, which is 203, and brown to 3, 1, 0, which is 130.
  EXPECT_EQ(f.term.at(1, 0).fg, "256:203");
  EXPECT_EQ(f.term.at(1, 0).bg, "256:130");
}

TEST(TerminalView, ShowsExactPaletteColoursInTrueColour) {
  ViewFixture f(ColourDepth::TrueColour, 25, 80);
  EXPECT_EQ(f.change({{2, 1, Cell{'R', 0x6c}}}), "\x1b[2H\x1b[38;2;255;85;85;48;2;170;85;0mR");
}

// `text` is what should appear for an 'X' with this attribute; a blank stands for a hidden
// character.
struct MonoCase {
  std::uint8_t attr;
  std::string text;
  bool bold, underline, blink, reverse;
};

TEST(TerminalView, ShowsMonochromeStylesOnMonoClassesAndWithoutColours) {
  const std::vector<MonoCase> cases{
      {0x07, "X", false, false, false, false}, {0x0f, "X", true, false, false, false},
      {0x01, "X", false, true, false, false},  {0x09, "X", true, true, false, false},
      {0x70, "X", false, false, false, true},  {0x87, "X", false, false, true, false},
      {0x00, " ", false, false, false, false}, {0x88, " ", false, false, false, false},
      {0x17, "X", false, false, false, false},
  };
  // Three monochrome classes with colours available, then a colour class with colours switched
  // off: either condition alone has to lead to plain styles.
  const std::vector<std::pair<DisplayClass, ColourDepth>> setups{
      {DisplayClass::Mda, ColourDepth::TrueColour},
      {DisplayClass::Hercules, ColourDepth::Colours16},
      {DisplayClass::EgaMono, ColourDepth::Colours256},
      {DisplayClass::Vga, ColourDepth::Monochrome},
  };
  for (const auto& [displayClass, depth] : setups) {
    ViewFixture f(depth, 27, 82, displayClass);
    // The window has room for a border, so a border colour that got through would show.
    f.video.setBorder(4);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      f.video.setCell(1, static_cast<int>(i) + 1, Cell{'X', cases[i].attr});
    }
    f.view.callEnded(f.video);
    f.feedNew();
    EXPECT_EQ(f.sink.all.find("38;"), std::string::npos);
    EXPECT_EQ(f.sink.all.find("48;"), std::string::npos);
    EXPECT_EQ(f.term.faults, std::vector<std::string>{});
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto& shown = f.term.at(0, static_cast<int>(i));
      const auto& want = cases[i];
      SCOPED_TRACE("attribute " + std::to_string(want.attr));
      EXPECT_EQ(shown.text, want.text);
      // Both have to be the terminal's default. This also catches the 16-colour codes, which the
      // searches for "38;" and "48;" do not see.
      EXPECT_EQ(shown.fg + shown.bg, "");
      EXPECT_EQ(shown.bold, want.bold);
      EXPECT_EQ(shown.underline, want.underline);
      EXPECT_EQ(shown.blink, want.blink);
      EXPECT_EQ(shown.reverse, want.reverse);
    }
    // No border on a monochrome monitor.
    EXPECT_EQ(f.term.at(26, 81).bg, "");
  }
}

TEST(TerminalView, NoCellCodeReachesTheTerminalAsAControlByte) {
  ViewFixture f(ColourDepth::TrueColour, 25, 80);
  std::vector<int> codes;
  for (int code = 0; code < 32; ++code) codes.push_back(code);
  codes.push_back(127);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    f.video.setCell(4, static_cast<int>(i) + 1, Cell{static_cast<std::uint8_t>(codes[i]), 0x07});
  }
  // A bell passed on as the raw byte 7 would be noted as a fault below.
  f.video.bell();
  f.view.callEnded(f.video);
  f.feedNew();
  // The mini terminal writes down every raw control byte outside an escape sequence.
  EXPECT_EQ(f.term.faults, std::vector<std::string>{});
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(f.term.at(3, static_cast<int>(i)).text,
              pc::glyphUtf8(static_cast<std::uint8_t>(codes[i])));
  }
}

TEST(TerminalView, PaintsTheBorderColourAroundTheScreenInALargerWindow) {
  ViewFixture f(ColourDepth::Colours16, 27, 83);
  const auto before = f.sink.writes.size();
  f.video.setBorder(12);
  f.view.callEnded(f.video);
  f.feedNew();
  EXPECT_EQ(f.sink.writes.size(), before + 1);
  // These are the first column right of the screen, the first column below it and the far corner.
  // The last one checked is the screen's own corner, which keeps its black background. PC 12 is
  // ANSI 9, as the red and blue bits change places.
  EXPECT_EQ(f.term.at(0, 80).bg, "16:9");  // light red
  EXPECT_EQ(f.term.at(26, 0).bg, "16:9");
  EXPECT_EQ(f.term.at(26, 82).bg, "16:9");
  EXPECT_EQ(f.term.at(24, 79).bg, "16:0");
}

TEST(TerminalView, ClipsTheScreenToASmallerWindow) {
  ViewFixture f(ColourDepth::TrueColour, 10, 40);
  // 'L' is in the last visible cell, 'M' one row below the window and 'N' one column to its right.
  f.change({{10, 40, Cell{'L', 0x07}}, {11, 1, Cell{'M', 0x07}}, {1, 41, Cell{'N', 0x07}}});
  expectShowsInTrueColour(f.term, f.video, 10, 40);
  EXPECT_EQ(f.term.at(9, 39).text, "L");
  // Searching the raw bytes works because neither capital letter ends a sequence the view is
  // expected to send, nor appears elsewhere on this screen.
  EXPECT_EQ(f.sink.all.find('M'), std::string::npos);
  EXPECT_EQ(f.sink.all.find('N'), std::string::npos);
}

}  // namespace
