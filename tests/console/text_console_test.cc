/*
 * Exercises the console's screen writing, its colours and control codes, the limits on text, and
 * pauses. Text goes in through TextConsole, and the outcome is read back from the video adapter's
 * cells and the console's cursor. Rows 1 to 24 scroll and row 25 stays put; a character in column
 * 80 of row 24 or 25 leaves a wrap pending, which the next character carries out. Some pause tests
 * bring clocks of their own, which decide how far the tick count moves at each wait.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "console/control_codes.h"
#include "console/runtime_error.h"
#include "console/text.h"
#include "support/error_of.h"
#include "support/test_pc.h"

namespace {

using console::RuntimeError;
using console::spaces;
using testing_support::TestPc;

using testing_support::errorOf;

// Each test gets a new PC. con and video work on the same machine, so a cell set through video is
// what con reads.
class TextConsoleTest : public ::testing::Test {
 protected:
  console::TextConsole& con() { return pc.runtime.console; }
  pc::VideoAdapter& video() { return pc.machine.video; }
  // Marks every row with its own letter in column 1, so scrolling shows.
  void markRows() {
    for (int row = 1; row <= 25; ++row)
      video().setCell(row, 1, {static_cast<std::uint8_t>('A' + row - 1), 7});
  }
  char rowMark(int row) { return static_cast<char>(video().cell(row, 1).ch); }

  TestPc pc;
};

TEST_F(TextConsoleTest, ThreeBandsOf640SpacesFillRows1To24WithTheWrapPending) {
  markRows();
  con().locate(1, 1);
  // 640 spaces are eight full rows, so the bands start on rows 1, 9 and 17. The third ends in row
  // 24, column 80, where the wrap has to wait: carrying it out would scroll the first row away.
  for (int attr : {0x40, 0x70, 0x10}) {
    con().setAttribute(static_cast<std::uint8_t>(attr));
    con().printText(spaces(640), false);
  }
  EXPECT_TRUE(con().wrapPending());
  EXPECT_EQ(con().cursorRow(), 24);
  EXPECT_EQ(video().cell(1, 1).attr, 0x40);
  EXPECT_EQ(video().cell(9, 1).attr, 0x70);
  EXPECT_EQ(video().cell(24, 80).attr, 0x10);
  EXPECT_EQ(rowMark(25), 'Y');  // row 25 untouched
}

TEST_F(TextConsoleTest, BottomRightCellScrollsNothingUntilTheNextCharacter) {
  markRows();
  con().locate(25, 80);
  con().printText("x", false);
  EXPECT_TRUE(con().wrapPending());
  EXPECT_EQ(rowMark(1), 'A');
  EXPECT_EQ(video().cell(25, 80).ch, 'x');

  // Only now is the pending wrap carried out: row 23 takes the X of row 24, and y lands in row 24,
  // not 25.
  con().printText("y", false);
  EXPECT_EQ(rowMark(1), 'B');  // rows 1-24 moved up one
  EXPECT_EQ(rowMark(23), 'X');
  EXPECT_EQ(video().cell(24, 1).ch, 'y');
  EXPECT_EQ(rowMark(25), 'Y');  // row 25 never moves
  EXPECT_EQ(video().cell(25, 80).ch, 'x');
  EXPECT_EQ(con().cursorRow(), 24);
  EXPECT_EQ(con().cursorCol(), 2);
}

TEST_F(TextConsoleTest, TextThatFitsALineButNotTheRestOfThisOneStartsOnTheNext) {
  // Columns 75 to 80 hold six characters, too few for ten, so all ten go to row 6.
  con().locate(5, 75);
  con().printText(std::string(10, 'a'), false);
  EXPECT_EQ(video().cell(5, 75).ch, ' ');
  EXPECT_EQ(video().cell(6, 1).ch, 'a');
  EXPECT_EQ(video().cell(6, 10).ch, 'a');
  EXPECT_EQ(con().cursorRow(), 6);
  EXPECT_EQ(con().cursorCol(), 11);

  // Six of the 81 fit on row 10 and the other 75 fill row 11 up to column 75.
  con().locate(10, 75);
  con().printText(std::string(81, 'b'), false);  // longer than a line: starts where it is
  EXPECT_EQ(video().cell(10, 75).ch, 'b');
  EXPECT_EQ(video().cell(10, 80).ch, 'b');
  EXPECT_EQ(video().cell(11, 75).ch, 'b');
  EXPECT_EQ(video().cell(11, 76).ch, ' ');
  EXPECT_EQ(con().cursorRow(), 11);
  EXPECT_EQ(con().cursorCol(), 76);

  con().locate(15, 71);
  con().printText(std::string(10, 'c'), false);  // ends exactly on column 80: stays
  EXPECT_EQ(video().cell(15, 71).ch, 'c');
  EXPECT_EQ(video().cell(15, 80).ch, 'c');
  EXPECT_EQ(video().cell(16, 1).ch, ' ');
  EXPECT_EQ(con().cursorRow(), 16);
  EXPECT_EQ(con().cursorCol(), 1);
}

TEST_F(TextConsoleTest, WritingColumn80WrapsAtOnceOnRows1To23) {
  con().locate(3, 80);
  con().printText("z", false);
  EXPECT_FALSE(con().wrapPending());
  EXPECT_EQ(con().cursorRow(), 4);
  EXPECT_EQ(con().cursorCol(), 1);
}

TEST_F(TextConsoleTest, LineEndScrollsFromRows24And25AndLocateDropsAPendingWrap) {
  markRows();
  con().locate(25, 10);
  con().printText("", true);
  EXPECT_EQ(rowMark(1), 'B');
  EXPECT_EQ(con().cursorRow(), 24);
  EXPECT_EQ(con().cursorCol(), 1);
  EXPECT_EQ(video().cell(24, 1).ch, ' ');

  // The q leaves a wrap pending at the bottom. If locate kept it, printing r would scroll and row
  // 1 would show C.
  con().locate(24, 80);
  con().printText("q", false);
  con().locate(2, 2);  // the wrap is dropped: nothing scrolls
  con().printText("r", false);
  EXPECT_EQ(rowMark(1), 'B');
  EXPECT_EQ(video().cell(2, 2).ch, 'r');
}

TEST_F(TextConsoleTest, ScrollFillsRow24WithSpacesInTheCurrentAttribute) {
  con().setColor(14, 1);
  con().locate(24, 1);
  con().printText("", true);
  EXPECT_EQ(video().cell(24, 40), (pc::Cell{' ', 0x1E}));
}

TEST_F(TextConsoleTest, SetColorBuildsTheAttributeByteAndKeepsAValidForeground) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  };
  // The low four bits of the foreground are the colour, its 16 becomes the top bit, and only the
  // low three bits of the background count. 20 on 1 is 80 + 10 + 04 hex = 94; background 12
  // becomes 4, so 11 on 12 is 4B.
  for (const Case c : {Case{0, 12, 0x40}, Case{20, 1, 0x94}, Case{0, 15, 0x70}, Case{0, 9, 0x10},
                       Case{11, 12, 0x4B}, Case{8, 0, 0x08}, Case{15, 12, 0x4F}, Case{16, 0, 0x80},
                       Case{31, 7, 0xFF}}) {
    con().setColor(c.fg, c.bg);
    EXPECT_EQ(con().attribute(), c.attr) << c.fg << "," << c.bg;
  }
  con().setColor(7, 0);
  EXPECT_EQ(errorOf([&] { con().setColor(14, 16); }), 5);
  EXPECT_EQ(con().attribute(), 0x0E);  // fg applied before bg failed
  EXPECT_EQ(errorOf([&] { con().setColor(32); }), 5);
  EXPECT_EQ(errorOf([&] { con().setColor(-1); }), 5);
  EXPECT_EQ(con().attribute(), 0x0E);
  con().setColor(std::nullopt, std::nullopt, 4);
  EXPECT_EQ(video().border(), 4);
  EXPECT_EQ(errorOf([&] { con().setColor(std::nullopt, std::nullopt, 16); }), 5);
}

TEST_F(TextConsoleTest, ControlCodesActInsteadOfShowing) {
  struct Case {
    int startCol;
    std::string text;
    int row, col;
  };
  // Tab stops lie eight columns apart, at 9, 17, 25 and so on; from 17 a tab goes a full eight,
  // and from 80 it wraps. Codes 28 and 29 stop at the edges of the line instead of wrapping. A
  // line feed and a return each end the line, so b stands in row 6, column 1, with the cursor
  // after it.
  const Case cases[] = {
      {1, "\t", 5, 9},    {16, "\t", 5, 17},   {17, "\t", 5, 25},   {80, "\t", 6, 1},
      {10, "\x0b", 1, 1}, {10, "\x1c", 5, 11}, {80, "\x1c", 5, 80}, {10, "\x1d", 5, 9},
      {1, "\x1d", 5, 1},  {10, "\x1e", 4, 10}, {10, "\x1f", 6, 10}, {10, "a\nb", 6, 2},
      {10, "a\rb", 6, 2}, {10, "\x07", 5, 10},
  };
  for (const auto& c : cases) {
    con().locate(5, c.startCol);
    con().printText(c.text, false);
    EXPECT_EQ(con().cursorRow(), c.row)
        << "text " << static_cast<int>(c.text[0]) << " from " << c.startCol;
    EXPECT_EQ(con().cursorCol(), c.col)
        << "text " << static_cast<int>(c.text[0]) << " from " << c.startCol;
  }
  EXPECT_EQ(video().cell(5, 17).ch, ' ');  // the tab wrote spaces, not code 9

  // Up stops at row 1 and down at row 24, the last row that scrolls.
  const std::tuple<int, const char*, int> edges[] = {
      {1, "\x1e", 1}, {24, "\x1f", 24}, {25, "\x1f", 25}};
  for (const auto& [row, code, after] : edges) {
    con().locate(row, 10);
    con().printText(code, false);
    EXPECT_EQ(con().cursorRow(), after)
        << "code " << static_cast<int>(code[0]) << " from row " << row;
    EXPECT_EQ(con().cursorCol(), 10);
  }
}

TEST_F(TextConsoleTest, FormFeedBlanksEveryCellInTheCurrentAttributeAndGoesHome) {
  markRows();
  con().setColor(2, 4);
  con().locate(7, 7);
  con().printText("\x0c", false);
  // Row 25, which scrolling leaves alone, is blanked as well. Colours 2 on 4 give 42 hex.
  for (int row : {1, 13, 25}) EXPECT_EQ(video().cell(row, 1), (pc::Cell{' ', 0x42}));
  EXPECT_EQ(con().cursorRow(), 1);
  EXPECT_EQ(con().cursorCol(), 1);
}

TEST_F(TextConsoleTest, OtherLowCodesAreStoredAsCharacters) {
  con().locate(1, 1);
  // The length 5 is needed because the text starts with a NUL; without it the string would be
  // empty.
  con().printText(std::string("\x00\x01\x08\x1b\x7f", 5), false);
  EXPECT_EQ(video().cell(1, 1).ch, 0);
  EXPECT_EQ(video().cell(1, 3).ch, 8);
  EXPECT_EQ(video().cell(1, 4).ch, 27);
  EXPECT_EQ(video().cell(1, 5).ch, 127);
}

TEST_F(TextConsoleTest, PositionsOutsideTheScreenAreError5) {
  for (const auto& place : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-3, 5}}) {
    // Plain names: lambdas cannot capture structured bindings before clang 16.
    const int row = place.first;
    const int col = place.second;
    EXPECT_EQ(errorOf([&] { con().locate(row, col); }), 5);
    EXPECT_EQ(errorOf([&] { con().readCell(row, col); }), 5);
  }
  video().setCell(25, 80, {'k', 7});
  EXPECT_EQ(con().readCell(25, 80), 'k');
}

TEST(TextBuilders, CountsAndCodesHaveTheirLimits) {
  using namespace console;
  EXPECT_EQ(charText(219), "\xdb");
  EXPECT_EQ(repeatChar(3, 205), "\xcd\xcd\xcd");
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(spaces(32767).size(), 32767u);
  EXPECT_EQ(errorOf([] { charText(256); }), 5);
  EXPECT_EQ(errorOf([] { charText(-1); }), 5);
  EXPECT_EQ(errorOf([] { repeatChar(-1, 32); }), 5);
  EXPECT_EQ(errorOf([] { spaces(32768); }), 5);
  // A count out of range is error 5, but a join that passes 32767 characters is error 15.
  EXPECT_EQ(joinText(spaces(32766), "x").size(), 32767u);
  EXPECT_EQ(errorOf([] { joinText(spaces(32767), "x"); }), 15);
}

TEST(TextSpace, StoringMoreThanItHoldsIsError14) {
  console::TextSpace space;
  space.resize(0, 40000);
  // The refused store must not be counted: after the shrink to 10000 the same 30000 fits and used
  // is 40000.
  EXPECT_EQ(errorOf([&] { space.resize(0, 30000); }), 14);
  space.resize(40000, 10000);  // a stored text gets shorter: room again
  space.resize(0, 30000);
  EXPECT_EQ(space.used(), 40000u);
}

TEST(PauseSeconds, RoundsToWholeTicksAndWaitsEachOne) {
  struct Case {
    double seconds;
    std::uint32_t ticks;
  };
  // At about 18.2 ticks a second, 0.05 seconds is 0.91 and becomes 1, 0.02 is 0.36 and becomes 0,
  // and 2 is 36.4 and becomes 36.
  for (const Case c : {Case{1, 18}, Case{0.5, 9}, Case{0.05f, 1}, Case{2, 36}, Case{0, 0},
                       Case{0.02, 0}, Case{10, 182}}) {
    TestPc pc;
    pc.runtime.console.pauseSeconds(c.seconds);
    EXPECT_EQ(pc.clock.tickCount(), c.ticks) << c.seconds;
  }
  // A product that is exactly half a tick rounds to the even neighbour.
  TestPc pc;
  const double twoAndAHalf = 2.5 / pc::kTicksPerSecond;
  // Makes sure the division and multiplication give back exactly 2.5; with a rounding error the
  // test would no longer be about a half.
  ASSERT_EQ(twoAndAHalf * pc::kTicksPerSecond, 2.5);
  pc.runtime.console.pauseSeconds(twoAndAHalf);
  EXPECT_EQ(pc.clock.tickCount(), 2u);
  EXPECT_EQ(errorOf([&] { pc.runtime.console.pauseSeconds(-0.1); }), 5);
  EXPECT_EQ(errorOf([&] { pc.runtime.console.pauseSeconds(86400.5); }), 5);
}

// A stand-in PC on a clock of the test's own.
struct PcOnClock {
  // The clock belongs to the caller and must outlive this object. Members are built in declaration
  // order: disk and loader come first because machine is built on them, and runtime last because
  // it needs machine.
  explicit PcOnClock(pc::TickClock& clock)
      : machine(pc::DisplayClass::Vga, clock, disk, loader), runtime(machine) {}
  testing_support::FailingDisk disk;
  testing_support::RecordingLoader loader;
  pc::Machine machine;
  console::Runtime runtime;
};

// A clock whose count changes only every third look: a pause must keep polling.
class SlowClock : public pc::TickClock {
 public:
  std::uint32_t tickCount() override { return ticks_; }
  void waitForNextTick() override {
    ++waits;
    // Waits 3, 6, 9 and so on move the count, so a pause that took each wait for a tick would end
    // too early.
    if (waits % 3 == 0) ++ticks_;
  }
  double elapsedSeconds() override { return 0; }
  int waits = 0;

 private:
  std::uint32_t ticks_ = 0xFFFF;  // the low 16 bits roll over on the first tick
};

TEST(PauseSeconds, PollsUntilTheLowSixteenBitsOfTheTickCountChange) {
  SlowClock clock;
  PcOnClock pc(clock);
  pc.runtime.console.pauseSeconds(0.5);
  // Nine ticks take 27 waits, and the count goes from FFFF to 10008 hex, so the low 16 bits fall
  // to 0 on the way.
  EXPECT_EQ(clock.tickCount(), 0xFFFFu + 9);
  EXPECT_EQ(clock.waits, 27);
}

// The codes the console names as controls are exactly those it does not store in a cell.
TEST(ConsoleControls, AreTheCodesThatDoNotShowInACell) {
  for (int code = 0; code < 256; ++code) {
    TestPc pc;
    pc.machine.video.fill(pc::Cell{'.', 7});
    pc.runtime.console.locate(10, 10);
    pc.runtime.console.printText(console::charText(code), false);
    // Both the cell and the cursor are needed. Code 28 moves the cursor to column 11 like a
    // printed character but leaves the dot, while for code 46, the dot itself, only the cursor
    // tells.
    const bool shown = pc.machine.video.cell(10, 10).ch == code &&
                       pc.runtime.console.cursorRow() == 10 && pc.runtime.console.cursorCol() == 11;
    EXPECT_EQ(shown, !console::actsAsControl(static_cast<std::uint8_t>(code))) << code;
  }
}

// The run-time's control codes are 7, 9 to 13 and 28 to 31; each is described in words with
// its own number, so that a writer of a text can find it.
TEST(ConsoleControls, TheTableHoldsEachControlCodeOnceWithItsNumberInWords) {
  const std::vector<int> want{7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
  std::vector<int> got;
  for (const auto& c : console::kControlCodes) {
    got.push_back(c.code);
    const std::string named = "code " + std::to_string(c.code);
    const auto at = c.effect.find(named);
    ASSERT_NE(at, std::string::npos) << c.effect;
    // The next character must not be a digit, or a text naming code 70 would pass for code 7.
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(c.effect[at + named.size()]))) << c.effect;
    EXPECT_EQ(console::controlCode(c.code)->effect, c.effect);
  }
  EXPECT_EQ(got, want);
}

}  // namespace

// A clock that runs on while the program is stopped: the first wait comes back a hundred
// ticks later.
class StoppedClock : public pc::TickClock {
 public:
  std::uint32_t tickCount() override { return ticks_; }
  void waitForNextTick() override {
    ++waits;
    ticks_ += waits == 1 ? 100 : 1;
  }
  double elapsedSeconds() override { return 0; }
  int waits = 0;

 private:
  std::uint32_t ticks_ = 0xFFF0;
};

TEST(PauseSeconds, APauseThatEndedWhileTheProgramWasStoppedEndsAtOnce) {
  StoppedClock clock;
  PcOnClock pc(clock);
  pc.runtime.console.pauseSeconds(2);  // 36 ticks
  // One wait passes 100 ticks, more than the 36 asked for. A loop that waited once for each tick
  // would wait 36 times.
  EXPECT_EQ(clock.waits, 1);
  pc.runtime.console.pauseSeconds(0.5);  // the next pause waits its own 9 ticks
  // 1 + 9 waits: the 64 ticks left over do not shorten the next pause.
  EXPECT_EQ(clock.waits, 10);
}
