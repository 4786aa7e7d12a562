#include "host/draw/terminal_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/ask/terminal_type.h"
#include "host/draw/terminal_codes.h"
#include "pc/code_page_437.h"
#include "render/pc_palette.h"
#include "support/stray_control.h"
#include "support/string_sink.h"
#include "support/tmux_terminal.h"

namespace {

using host::ColourDepth;
using host::TerminalView;
using pc::Cell;
using pc::DisplayClass;
using pc::VideoAdapter;
using testing_support::StringSink;
using testing_support::TmuxTerminal;

struct ViewFixture {
  ViewFixture(ColourDepth depth, int rows, int columns,
              DisplayClass displayClass = DisplayClass::Vga, bool boldBrightens = true)
      : video(displayClass),
        view(sink, host::TerminalLook{.styles = {.depth = depth, .boldBrightens = boldBrightens}},
             rows, columns) {
    video.addObserver(&view);
    view.paintAll(video);
    fed = sink.all.size();
  }
  // The bytes written since the last call.
  std::string written() {
    std::string bytes = sink.all.substr(fed);
    fed = sink.all.size();
    return bytes;
  }
  std::string change(std::initializer_list<std::tuple<int, int, Cell>> cells) {
    for (const auto& [row, col, cell] : cells) video.setCell(row, col, cell);
    view.callEnded(video);
    return written();
  }

  StringSink sink;
  VideoAdapter video;
  TerminalView view;
  std::size_t fed = 0;
};

// Every SGR parameter in `bytes`.
std::vector<int> sgrParams(const std::string& bytes) {
  std::vector<int> found;
  for (auto at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const auto end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::istringstream params(bytes.substr(at + 2, end - at - 2));
    for (std::string p; std::getline(params, p, ';');)
      found.push_back(p.empty() ? 0 : std::stoi(p));
  }
  return found;
}

// "rgb:r,g,b" of a PC colour, as the terminal's capture describes it.
std::string rgb(int pcColour) {
  const render::Rgb c = render::kPcPalette[pcColour];
  return "rgb:" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The first cell where the terminal does not show the adapter's visible cells in exact PC
// colours, or the border around them; empty when there is none.
std::string firstDifference(const TmuxTerminal::Screen& shown, const VideoAdapter& video, int rows,
                            int columns) {
  if (static_cast<int>(shown.size()) < rows)
    return "only " + std::to_string(shown.size()) + " rows";
  for (int row = 0; row < rows; ++row) {
    if (static_cast<int>(shown[row].size()) < columns) {
      return "row " + std::to_string(row) + " has " + std::to_string(shown[row].size()) + " cells";
    }
    for (int col = 0; col < columns; ++col) {
      const TmuxTerminal::Cell& got = shown[row][col];
      TmuxTerminal::Cell want;
      if (row < pc::kRows && col < pc::kColumns) {
        const Cell cell = video.visibleCell(row + 1, col + 1);
        want = {std::string(pc::glyphUtf8(cell.ch)), rgb(cell.attr & 15),
                rgb((cell.attr >> 4) & 7)};
        want.blink = (cell.attr & 0x80) != 0;
      } else {
        want = {" ", rgb(7), rgb(video.border())};
      }
      if (!(got == want)) {
        return "row " + std::to_string(row) + " column " + std::to_string(col) + ": '" + got.glyph +
               "' " + got.fg + " on " + got.bg + ", not '" + want.glyph + "' " + want.fg + " on " +
               want.bg;
      }
    }
  }
  return {};
}

// What a real terminal shows after the view's bytes, against the adapter.
std::string differenceInTmux(TmuxTerminal& terminal, const std::string& bytes,
                             const VideoAdapter& video, int rows, int columns) {
  std::string err;
  if (!terminal.show(bytes, rows, columns, &err)) return err;
  std::string problems;
  const TmuxTerminal::Screen shown = terminal.capture(
      [&](const TmuxTerminal::Screen& s) {
        return firstDifference(s, video, rows, columns).empty();
      },
      &problems);
  return problems + firstDifference(shown, video, rows, columns);
}

TEST(TerminalView, ARealTerminalEndsUpShowingTheAdapterAfterChangesScrollsBorderAndResizes) {
  TmuxTerminal terminal;
  if (!terminal.available()) GTEST_FAIL() << "tmux is not installed (scripts/install-deps.sh test)";
  ViewFixture f(ColourDepth::TrueColour, 28, 86);
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int call = 0; call < 200; ++call) {
    for (int n = 0; n < 7; ++n) {
      f.video.setCell(1 + static_cast<int>(next() % 25), 1 + static_cast<int>(next() % 80),
                      Cell{static_cast<std::uint8_t>(next()), static_cast<std::uint8_t>(next())});
    }
    if (call % 50 == 10) f.video.scrollUp(3, 20, 0x1e);
    if (call % 60 == 30) f.video.setBorder(static_cast<int>(next() % 16));
    f.view.callEnded(f.video);
  }
  EXPECT_EQ(testing_support::findStrayControl(f.sink.all), "");
  EXPECT_EQ(differenceInTmux(terminal, f.sink.all, f.video, 28, 86), "");

  // After a resize the view trusts nothing the terminal showed: its bytes alone, on a
  // fresh window of the new size, show the whole screen.
  for (const auto& [rows, columns] : {std::pair{20, 60}, std::pair{30, 100}}) {
    f.written();
    f.view.resize(f.video, rows, columns);
    EXPECT_EQ(differenceInTmux(terminal, f.written(), f.video, rows, columns), "")
        << rows << " x " << columns;
  }
}

// Terminals differ on where the cursor stands after a glyph in the last column with
// autowrap off (tmux, like xterm, keeps it on that column): a cell written after the 80th
// column of the row is placed by an absolute move, never by one relative to a column the
// cursor may not be in. A real terminal shows each cell where it belongs.
TEST(TerminalView, ACellAfterThe80thColumnIsPlacedWhereItBelongs) {
  TmuxTerminal terminal;
  if (!terminal.available()) GTEST_FAIL() << "tmux is not installed (scripts/install-deps.sh test)";
  std::string err;
  const auto type = host::lookUpTerminalType("xterm-256color", &err);
  ASSERT_TRUE(type) << err;
  StringSink sink;
  VideoAdapter video(DisplayClass::Vga);
  TerminalView view(sink,
                    host::TerminalLook{.codes = host::TerminalCodes::fromType(*type),
                                       .styles = {.depth = ColourDepth::TrueColour}},
                    pc::kRows, pc::kColumns);
  video.addObserver(&view);
  view.paintAll(video);
  // The last column, then cells to its left on the same row: one, two and three back (the
  // short relative moves), and the start of the row.
  for (const int col : {78, 77, 76, 1}) {
    video.setCell(3, 80, Cell{'Z', 0x1e});
    view.callEnded(video);
    video.setCell(3, col, Cell{static_cast<std::uint8_t>('a' + col % 26), 0x4f});
    view.callEnded(video);
    video.setCell(3, 80, Cell{'Y', 0x2e});
    view.callEnded(video);
  }
  EXPECT_EQ(differenceInTmux(terminal, sink.all, video, pc::kRows, pc::kColumns), "");
}

TEST(TerminalView, WritesNothingWhenWhatTheTerminalShowsDidNotChange) {
  ViewFixture f(ColourDepth::TrueColour, 25, 80);
  EXPECT_FALSE(f.change({{5, 5, Cell{'A', 0x1e}}}).empty());
  const auto writes = f.sink.writes.size();
  f.video.setCell(5, 5, Cell{'B', 0x1e});
  f.video.setCell(5, 5, Cell{'A', 0x1e});  // back as it was before the console call ended
  f.view.callEnded(f.video);
  f.video.fill(Cell{' ', 0x07});
  f.video.setCell(5, 5, Cell{'A', 0x1e});
  f.view.callEnded(f.video);
  f.view.callEnded(f.video);
  EXPECT_EQ(f.sink.writes.size(), writes);
}

TEST(TerminalView, WritesEachConsoleCallInOneWrite) {
  ViewFixture f(ColourDepth::Colours256, 25, 80);
  const auto writes = f.sink.writes.size();
  for (int col = 1; col <= 80; col += 3) f.video.setCell(7, col, Cell{'x', 0x4f});
  f.video.setBorder(3);
  f.view.callEnded(f.video);
  EXPECT_EQ(f.sink.writes.size(), writes + 1);
}

// One cell written after the first paint, whose last cell was light grey on black, in
// each depth's own form: only what changed from that style.
TEST(TerminalView, WritesACellInEachColourDepthsForm) {
  struct Case {
    ColourDepth depth;
    bool boldBrightens;
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      // PC red on PC blue: ANSI red is 1, blue 4.
      {ColourDepth::Colours16, true, 0x14, "31;44"},
      {ColourDepth::Colours16, true, 0x1E, "93;44"},
      // Yellow (bright brown) on blue; brown on blue; bright white on red.
      {ColourDepth::Colours8, true, 0x1E, "1;33;44"},
      {ColourDepth::Colours8, true, 0x16, "33;44"},
      {ColourDepth::Colours8, true, 0x4E, "1;33;41"},
      {ColourDepth::Colours8, false, 0x1E, "33;44"},
      // Light red on brown: the nearest of xterm's 256 colours, then the palette exactly.
      {ColourDepth::Colours256, true, 0x6C, "38;5;203;48;5;130"},
      {ColourDepth::TrueColour, true, 0x6C, "38;2;255;85;85;48;2;170;85;0"},
      {ColourDepth::Monochrome, true, 0x0F, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sgr);
    ViewFixture f(c.depth, 25, 80, DisplayClass::Vga, c.boldBrightens);
    EXPECT_EQ(f.change({{2, 1, Cell{'R', c.attr}}}), std::string("\x1b[2H\x1b[") + c.sgr + "mR");
  }
}

TEST(TerminalView, EightColoursNeverSendABrightCodeTheBorderIncluded) {
  ViewFixture f(ColourDepth::Colours8, 26, 81, DisplayClass::Vga, false);
  f.video.setBorder(9);
  f.change({{2, 1, Cell{'Y', 0x1e}}, {3, 1, Cell{'Z', 0x9f}}});
  const std::vector<int> params = sgrParams(f.sink.all);
  for (const int p : params) EXPECT_FALSE((p >= 90 && p <= 97) || (p >= 100 && p <= 107)) << p;
  // The light blue border in blue.
  EXPECT_NE(std::find(params.begin(), params.end(), 44), params.end());
}

TEST(TerminalView, NoCellCodeReachesTheTerminalAsAControlByte) {
  ViewFixture f(ColourDepth::TrueColour, 25, 80);
  for (int code = 0; code < 32; ++code) {
    f.video.setCell(4, code + 1, Cell{static_cast<std::uint8_t>(code), 0x07});
  }
  f.video.setCell(4, 33, Cell{127, 0x07});
  f.video.bell();
  const std::string bytes = f.change({});
  EXPECT_EQ(testing_support::findStrayControl(bytes), "");
  // Code 0 a blank, 7 the bullet, 27 the left arrow, 127 the house.
  for (const char* glyph : {"\xe2\x80\xa2", "\xe2\x86\x90", "\xe2\x8c\x82"}) {
    EXPECT_NE(bytes.find(glyph), std::string::npos) << glyph;
  }
  EXPECT_TRUE(bytes.starts_with("\x1b[4;2H")) << "code 0 over a blank is not written again";
}

TEST(TerminalView, PaintsTheBorderColourAroundTheScreenInALargerWindow) {
  ViewFixture f(ColourDepth::Colours16, 27, 83);
  const auto before = f.sink.writes.size();
  f.video.setBorder(12);
  f.view.callEnded(f.video);
  EXPECT_EQ(f.sink.writes.size(), before + 1);
  // Light red (PC 12) is ANSI bright red: background 101. Three columns right of each row,
  // then the two rows below, in blanks: not every terminal that replays ANSI bytes erases
  // in the background colour.
  std::string want = "\x1b[1;81H\x1b[101m   ";
  for (int row = 2; row <= 25; ++row) want += "\x1b[" + std::to_string(row) + ";81H   ";
  want += "\x1b[26H" + std::string(83, ' ') + "\x1b[27H" + std::string(83, ' ');
  EXPECT_EQ(f.written(), want);
}

// The border of the largest window a terminal can say it has (65535 x 65535) in a few
// bytes, where the type's erase takes the background colour (bce) or it can repeat a
// glyph; a type with neither gets blanks, sent as they are made rather than held.
TEST(TerminalView, TheBorderOfAHugeWindowCostsFewBytesWhereTheTypeAllows) {
  struct Case {
    const char* term;
    std::size_t most;
    std::string sign;  // a sequence the way it is drawn shows
  };
  const Case cases[] = {
      {"xterm-256color", 2000, "\x1b[K"},                       // bce: erases
      {"xterm-kitty", 65535 * 24, "\x1b[30000H  \x1b[65533b"},  // REP: a row in 20 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    std::string err;
    const auto type = host::lookUpTerminalType(c.term, &err);
    ASSERT_TRUE(type) << err;
    StringSink sink;
    VideoAdapter video(DisplayClass::Vga);
    TerminalView view(sink,
                      host::TerminalLook{.codes = host::TerminalCodes::fromType(*type),
                                         .styles = {.depth = ColourDepth::TrueColour}},
                      65535, 65535);
    video.addObserver(&view);
    view.paintAll(video);
    EXPECT_LT(sink.all.size(), c.most + 1000) << "the screen's cells and the border";
    EXPECT_NE(sink.all.find(c.sign), std::string::npos);
    sink.all.clear();
    video.setBorder(1);
    view.callEnded(video);
    EXPECT_LT(sink.all.size(), c.most);
  }
  // Blanks: a row's worth per row, in writes of a bounded size.
  std::string err;
  const auto screen = host::lookUpTerminalType("screen", &err);
  ASSERT_TRUE(screen) << err;
  StringSink sink;
  VideoAdapter video(DisplayClass::Vga);
  TerminalView view(sink,
                    host::TerminalLook{.codes = host::TerminalCodes::fromType(*screen),
                                       .styles = {.depth = ColourDepth::Colours256}},
                    200, 1000);
  video.addObserver(&view);
  view.paintAll(video);
  EXPECT_GT(sink.all.size(), 175u * 1000u);
  EXPECT_GT(sink.writes.size(), 2u);
  for (const std::string& write : sink.writes) {
    EXPECT_LT(write.size(), host::EscapeWriter::kDrainBytes + 2000u);
  }
}

TEST(TerminalView, ClipsTheScreenToASmallerWindow) {
  ViewFixture f(ColourDepth::Colours16, 10, 40);
  const std::string bytes =
      f.change({{10, 40, Cell{'L', 0x07}}, {11, 1, Cell{'M', 0x07}}, {1, 41, Cell{'N', 0x07}}});
  EXPECT_EQ(bytes, "\x1b[10;40HL");
}

// With synchronized output the console calls up to a still are one update: begun with the
// first bytes after a still, ended when the still begins (or the run ends); a repaint
// between stills is an update of its own. Without it, not one of these codes.
TEST(TerminalViewSync, EachStillIsOneUpdate) {
  constexpr std::string_view begin = "\x1b[?2026h";
  constexpr std::string_view end = "\x1b[?2026l";
  ViewFixture plain(ColourDepth::Colours16, 25, 80);
  plain.change({{1, 1, Cell{'A', 0x1F}}});
  plain.view.pauseBegins(plain.video, 5);
  EXPECT_EQ(plain.sink.all.find("\x1b[?2026"), std::string::npos);

  ViewFixture f(ColourDepth::Colours16, 25, 80);
  f.view.setSynchronized(true);
  const std::string first = f.change({{1, 1, Cell{'A', 0x1F}}});
  EXPECT_TRUE(first.starts_with(begin)) << first;
  EXPECT_EQ(first.find(end), std::string::npos);
  const std::string second = f.change({{2, 1, Cell{'B', 0x1F}}});
  EXPECT_EQ(second.find("\x1b[?2026"), std::string::npos) << second;
  EXPECT_EQ(second.find('B'), second.size() - 1);
  f.view.pauseBegins(f.video, 5);
  EXPECT_EQ(f.written(), end);
  f.view.pauseBegins(f.video, 5);  // a still with nothing new: no empty update
  EXPECT_EQ(f.written(), "");

  f.view.paintAll(f.video);
  const std::string repaint = f.written();
  EXPECT_TRUE(repaint.starts_with(begin));
  EXPECT_TRUE(repaint.ends_with(end));
  EXPECT_NE(repaint.find('B'), std::string::npos);

  f.change({{3, 1, Cell{'C', 0x1F}}});
  f.view.endUpdate();
  EXPECT_EQ(f.written(), end);
  f.view.endUpdate();
  EXPECT_EQ(f.written(), "");
}

}  // namespace
