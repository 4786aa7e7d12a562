// The intro in a real terminal emulator: tmux runs it in a detached window, and what the
// window shows afterwards, glyph and colour for each cell, must be the finished VGA screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/utf8.h"
#include "render/pc_palette.h"
#include "support/diskette.h"
#include "support/files.h"
#include "support/glx_file.h"
#include "support/programs.h"
#include "support/run_process.h"
#include "support/wait_limit.h"

namespace {

using render::Rgb;
using testing_support::findInPath;
using testing_support::kIntro;
using testing_support::ProcessRun;
using testing_support::runProcess;

constexpr int kRows = 25;
constexpr int kColumns = 80;
// The next program keeps the intro's screen unchanged until the test is done with it: it
// waits for a line the test never types, and ends when the server goes.
const char* const kStandingProgram = "#!/bin/sh\n: > handed-over\nread -r _\n";
// The limits of the waits below: the whole intro plays in 6.4 s, and tmux starts and
// answers a capture in a few milliseconds; times waitLimit's scale.
constexpr double kStateLimitSeconds = 60;

// What a terminal cell shows; no colour is the terminal's default.
struct Cell {
  std::string glyph;
  std::optional<Rgb> fg;
  std::optional<Rgb> bg;
  bool operator==(const Cell&) const = default;
};
using Screen = std::vector<std::vector<Cell>>;

// The PC's sixteen colours as the terminal should show them, written out here rather than
// taken from the code under test.
constexpr Rgb kPcColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

std::string describe(const std::optional<Rgb>& colour) {
  if (!colour) return "default";
  return std::to_string(colour->r) + "," + std::to_string(colour->g) + "," +
         std::to_string(colour->b);
}

std::string describe(const Cell& cell) {
  return "'" + cell.glyph + "' fg " + describe(cell.fg) + " bg " + describe(cell.bg);
}

// The length of the UTF-8 character at `at` (a byte that starts none counts as one).
std::size_t utf8Length(const std::string& text, std::size_t at) {
  std::size_t length = 1;
  return console::decodeUtf8(text, at, length) ? length : 1;
}

// Applies one SGR sequence's parameters to the current colours. Forms other than
// 24-bit colours and resets go into `problems`: this pane was given exact colours.
void applySgr(const std::string& params, Cell& pen, std::string& problems) {
  std::vector<int> p;
  std::istringstream parts(params);
  for (std::string part; std::getline(parts, part, ';');)
    p.push_back(part.empty() ? 0 : std::stoi(part));
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == 0) {
      pen.fg.reset();
      pen.bg.reset();
    } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      const Rgb rgb{static_cast<std::uint8_t>(p[i + 2]), static_cast<std::uint8_t>(p[i + 3]),
                    static_cast<std::uint8_t>(p[i + 4])};
      (p[i] == 38 ? pen.fg : pen.bg) = rgb;
      i += 4;
    } else if (p[i] == 39) {
      pen.fg.reset();
    } else if (p[i] == 49) {
      pen.bg.reset();
    } else if ((p[i] >= 30 && p[i] <= 48) || (p[i] >= 90 && p[i] <= 107)) {
      problems += "unexpected colour form in SGR " + params + "\n";
    }
    // Bold, underline, blink, reverse and their resets do not change colours.
  }
}

// The rows of `capture-pane -p -e` output as cells. The pen carries over from row to row.
Screen parseCapture(const std::string& capture, std::string& problems) {
  Screen screen(1);
  Cell pen;
  for (std::size_t at = 0; at < capture.size();) {
    if (capture[at] == '\n') {
      screen.emplace_back();
      ++at;
    } else if (capture.compare(at, 2, "\x1b[") == 0) {
      const auto end = capture.find_first_of("ABCDEFGHJKSTfhlmsu", at + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        applySgr(capture.substr(at + 2, end - at - 2), pen, problems);
      } else {
        problems += "unexpected sequence " + capture.substr(at + 1, end - at) + "\n";
      }
      at = end + 1;
    } else {
      const std::size_t length = utf8Length(capture, at);
      Cell cell = pen;
      cell.glyph = capture.substr(at, length);
      screen.back().push_back(cell);
      at += length;
    }
  }
  if (screen.back().empty()) screen.pop_back();
  return screen;
}

// The golden screen dump as the terminal should show it, in the PC's palette; the blink
// bit gives no colour.
Screen goldenScreen(const std::string& name) {
  std::istringstream lines(testing_support::readFile(INTRO_GOLDEN_DIR "/" + name + ".txt"));
  std::vector<std::string> text(kRows), attributes(kRows);
  for (auto& line : text) std::getline(lines, line);
  std::string blank;
  std::getline(lines, blank);
  for (auto& line : attributes) std::getline(lines, line);
  Screen screen(kRows);
  for (int row = 0; row < kRows; ++row) {
    std::size_t at = 0;
    for (int col = 0; col < kColumns; ++col) {
      const std::size_t length = utf8Length(text[row], at);
      const int attr = std::stoi(attributes[row].substr(col * 2, 2), nullptr, 16);
      screen[row].push_back(
          Cell{text[row].substr(at, length), kPcColours[attr & 15], kPcColours[(attr >> 4) & 7]});
      at += length;
    }
  }
  return screen;
}

// The golden screen dump of a monochrome class as the terminal should show it in a
// phosphor's levels, by the monochrome adapter's rules: attribute bits 0-2 and 4-6 all clear
// hide the cell (black on black), foreground 0 on background 7 is reverse video (black on
// the normal level), and bit 3 makes the text bright; underline and blink give no colour.
Screen goldenMonoScreen(const std::string& name, Rgb normal, Rgb bright) {
  const Rgb black{0, 0, 0};
  Screen screen = goldenScreen(name);
  std::istringstream lines(testing_support::readFile(INTRO_GOLDEN_DIR "/" + name + ".txt"));
  std::string line;
  for (int row = 0; row <= kRows; ++row) std::getline(lines, line);  // the glyphs, the blank
  for (int row = 0; row < kRows; ++row) {
    std::getline(lines, line);
    for (int col = 0; col < kColumns; ++col) {
      const int attr = std::stoi(line.substr(col * 2, 2), nullptr, 16);
      Cell& cell = screen[row][col];
      if ((attr & 0x77) == 0) {
        cell = Cell{" ", black, black};
      } else if ((attr & 0x77) == 0x70) {
        cell.fg = black;
        cell.bg = normal;
      } else {
        cell.fg = (attr & 0x08) != 0 ? bright : normal;
        cell.bg = black;
      }
    }
  }
  return screen;
}

// The first cell where `actual` differs from `expected` in rows below `rows` and columns
// below `columns` of both, or of the border beyond the 80 x 25 screen (a space on black);
// empty when none does.
std::string firstDifference(const Screen& expected, const Screen& actual, int rows, int columns) {
  const Cell border{" ", kPcColours[7], kPcColours[0]};
  if (static_cast<int>(actual.size()) < rows) {
    return "only " + std::to_string(actual.size()) + " rows captured";
  }
  for (int row = 0; row < rows; ++row) {
    if (static_cast<int>(actual[row].size()) < columns) {
      return "row " + std::to_string(row + 1) + " has only " + std::to_string(actual[row].size()) +
             " cells";
    }
    for (int col = 0; col < columns; ++col) {
      const bool inScreen = row < kRows && col < kColumns;
      const Cell& want = inScreen ? expected[row][col] : border;
      const Cell& got = actual[row][col];
      // Beyond the screen only the border colour matters; spaces carry no foreground.
      const bool same = inScreen ? got == want : got.glyph == " " && got.bg == want.bg;
      if (!same) {
        return "row " + std::to_string(row + 1) + " column " + std::to_string(col + 1) +
               ": expected " + describe(want) + ", shown " + describe(got);
      }
    }
  }
  return {};
}

// A tmux server of this test's own, on a socket in a fresh folder that is also the
// diskette the intro runs in.
class TmuxWindow : public testing::Test {
 protected:
  void SetUp() override {
    tmux_ = findInPath("tmux");
    if (tmux_.empty()) GTEST_FAIL() << "tmux is not installed (scripts/install-deps.sh test)";
    // An empty configuration of the test's own: no user's and no system file.
    testing_support::writeFile(diskette_.path("tmux.conf"), "");
  }
  void TearDown() override {
    if (started_) tmux({"kill-server"});
  }

  ProcessRun tmux(std::vector<std::string> args) {
    args.insert(args.begin(),
                {tmux_, "-S", diskette_.path("tmux.socket"), "-f", diskette_.path("tmux.conf")});
    return runProcess(args, diskette_.dir());
  }

  // The intro in a window of `columns` x `rows`, told that the terminal has 24-bit colour.
  void start(const std::string& options, int columns, int rows) {
    const ProcessRun run = tmux({"new-session", "-d", "-s", "intro", "-x", std::to_string(columns),
                                 "-y", std::to_string(rows), "-e", "COLORTERM=truecolor", "-e",
                                 "LC_ALL=C.UTF-8", "-e", "NO_COLOR=", kIntro + " " + options});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    started_ = true;
  }

  bool waitForHandOver() {
    return testing_support::waitUntil([&] { return diskette_.handedOver(); }, kStateLimitSeconds);
  }

  // What the window shows, once it agrees with `expected` or at the limit: tmux reads the
  // terminal's output on its own time. Returns the difference left, if any.
  std::string shownAgainst(const Screen& expected, int rows, int columns) {
    std::string difference;
    testing_support::waitUntil(
        [&] {
          const ProcessRun capture = tmux({"capture-pane", "-p", "-e", "-N", "-t", "intro"});
          std::string problems;
          const Screen shown = parseCapture(capture.out, problems);
          difference = problems + firstDifference(expected, shown, rows, columns);
          return difference.empty();
        },
        kStateLimitSeconds, std::chrono::milliseconds(100));
    return difference;
  }

  // `command` run by the shell in a window of `columns` x `rows`.
  void startCommand(const std::string& command, int columns, int rows) {
    const ProcessRun run = tmux({"new-session", "-d", "-s", "intro", "-x", std::to_string(columns),
                                 "-y", std::to_string(rows), "-e", "LC_ALL=C.UTF-8", command});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    started_ = true;
  }

  // Whether the pane comes to show `text`.
  bool waitForText(const std::string& text) {
    return testing_support::waitUntil(
        [&] {
          return tmux({"capture-pane", "-p", "-t", "intro"}).out.find(text) != std::string::npos;
        },
        kStateLimitSeconds);
  }

  // An interactive bash in a window of `columns` x `rows`, as a user starts the intro from.
  void startShell(int columns, int rows) {
    const ProcessRun run =
        tmux({"new-session", "-d", "-s", "intro", "-x", std::to_string(columns), "-y",
              std::to_string(rows), "-e", "COLORTERM=truecolor", "-e", "LC_ALL=C.UTF-8", "-e",
              "NO_COLOR=", "-e", "PS1=$ ", "-e", "HISTFILE=", "bash --norc --noprofile -i"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    started_ = true;
  }

  void sendKeys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"send-keys", "-t", "intro"});
    const ProcessRun run = tmux(keys);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }

  // A tmux format for the pane, such as #{cursor_flag}.
  std::string paneFormat(const std::string& format) {
    const ProcessRun run = tmux({"display-message", "-p", "-t", "intro", format});
    return run.out.substr(0, run.out.find('\n'));
  }

  // The pane's `format` once it reads `expected`, or what it read at the limit.
  std::string waitForPane(const std::string& format, const std::string& expected) {
    std::string shown;
    testing_support::waitUntil(
        [&] {
          shown = paneFormat(format);
          return shown == expected;
        },
        kStateLimitSeconds);
    return shown;
  }

  // The content of the diskette's file `name` once something is in it (empty at the limit).
  std::string waitForFile(const std::string& name) {
    std::string text;
    testing_support::waitUntil(
        [&] {
          text = testing_support::readFile(diskette_.path(name));
          return !text.empty();
        },
        kStateLimitSeconds);
    return text;
  }

  // What the window shows once every one of its first `rows` rows has `columns` cells in
  // colours of their own, or at the limit.
  Screen capturedInColour(int rows, int columns, std::string& problems) {
    Screen shown;
    testing_support::waitUntil(
        [&] {
          problems.clear();
          const ProcessRun capture = tmux({"capture-pane", "-p", "-e", "-N", "-t", "intro"});
          shown = parseCapture(capture.out, problems);
          bool complete = static_cast<int>(shown.size()) >= rows;
          for (int row = 0; complete && row < rows; ++row) {
            complete = static_cast<int>(shown[row].size()) >= columns;
            for (int col = 0; complete && col < columns; ++col) {
              complete = shown[row][col].fg && shown[row][col].bg;
            }
          }
          return complete;
        },
        kStateLimitSeconds, std::chrono::milliseconds(100));
    return shown;
  }

  void resizeWindow(int columns, int rows) {
    const ProcessRun run = tmux({"resize-window", "-t", "intro", "-x", std::to_string(columns),
                                 "-y", std::to_string(rows)});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
  }

  const testing_support::Diskette diskette_{kStandingProgram};
  std::string tmux_;
  bool started_ = false;
};

TEST_F(TmuxWindow, ShowsTheFinishedVgaScreenInExactColoursWithTheBorderBelow) {
  start("--instant", kColumns, 30);
  ASSERT_TRUE(waitForHandOver());
  EXPECT_EQ(shownAgainst(goldenScreen("finished_vga"), 30, kColumns), "");
}

// mda on a colour terminal looks like its monitor: the amber phosphor's normal AA7500 and
// bright FFB000 on black, every cell in those colours, none in the terminal's defaults.
TEST_F(TmuxWindow, AMonochromeClassShowsInThePhosphorsColours) {
  start("--instant --display mda --monitor amber", kColumns, kRows);
  ASSERT_TRUE(waitForHandOver());
  std::string problems;
  const Screen shown = capturedInColour(kRows, kColumns, problems);
  EXPECT_EQ(problems, "");
  const Rgb black{0, 0, 0}, normal{0xAA, 0x75, 0x00}, bright{0xFF, 0xB0, 0x00};
  std::set<std::string> foregrounds, backgrounds;
  ASSERT_GE(shown.size(), static_cast<std::size_t>(kRows));
  for (int row = 0; row < kRows; ++row) {
    ASSERT_GE(shown[row].size(), static_cast<std::size_t>(kColumns)) << "row " << row;
    for (int col = 0; col < kColumns; ++col) {
      foregrounds.insert(describe(shown[row][col].fg));
      backgrounds.insert(describe(shown[row][col].bg));
    }
  }
  // Normal and bright text; reverse video is black on the normal level.
  EXPECT_TRUE(foregrounds.count(describe(normal)) == 1 && foregrounds.count(describe(bright)) == 1);
  for (const std::string& fg : foregrounds) {
    EXPECT_TRUE(fg == describe(black) || fg == describe(normal) || fg == describe(bright)) << fg;
  }
  for (const std::string& bg : backgrounds) {
    EXPECT_TRUE(bg == describe(black) || bg == describe(normal)) << bg;
  }
}

// Every cell of the finished EGA monochrome screen in the green phosphor's normal 00AA00
// and bright 55FF55: hidden, reverse, bright and plain cells each where their attribute
// puts them.
TEST_F(TmuxWindow, TheEgaMonochromeScreenShowsEachCellAsItsAttributeSays) {
  start("--instant --display ega-mono --monitor green", kColumns, kRows);
  ASSERT_TRUE(waitForHandOver());
  std::string problems;
  const Screen shown = capturedInColour(kRows, kColumns, problems);
  EXPECT_EQ(problems, "");
  const Screen expected =
      goldenMonoScreen("finished_ega_mono", {0x00, 0xAA, 0x00}, {0x55, 0xFF, 0x55});
  EXPECT_EQ(firstDifference(expected, shown, kRows, kColumns), "");
}

TEST_F(TmuxWindow, GrowingFromAClippedWindowMidIntroRepaintsTheWholeScreenAndBorder) {
  start("", 60, 20);
  ASSERT_EQ(waitForPane("#{cursor_flag}", "0"), "0");     // the intro has taken the window
  ASSERT_TRUE(waitForText("QUENTAVOLDE Voorjaar 1992"));  // its first screen is shown
  ASSERT_FALSE(diskette_.handedOver());
  resizeWindow(100, 30);
  ASSERT_TRUE(waitForHandOver());
  EXPECT_EQ(shownAgainst(goldenScreen("finished_vga"), 30, 100), "");
}

// Ctrl-Z in bash: the shell's terminal comes back with its settings, the cursor shown and
// autowrap on; fg: the intro takes the terminal again and repaints it, keys typed then are
// not echoed onto its screen but read by the next program, and the shell's lines are gone.
TEST_F(TmuxWindow, CtrlZGivesTheShellItsTerminalAndFgRepaintsTheWholeScreen) {
  testing_support::writeFile(
      diskette_.path("MAIN.GLX"),
      testing_support::glxFile("#!/bin/sh\nIFS= read -r line\nprintf '%s' \"$line\" > typed\n"
                               ": > handed-over\nread -r _\n"));
  startShell(kColumns, 30);
  sendKeys({"stty -g > before", "Enter"});
  const std::string before = waitForFile("before");
  ASSERT_FALSE(before.empty());
  sendKeys({kIntro, "Enter"});
  const std::string modes = "#{cursor_flag} #{wrap_flag}";
  ASSERT_EQ(waitForPane(modes, "0 0"), "0 0");  // while the intro runs
  sendKeys({"C-z"});
  sendKeys({"stty -g > stopped", "Enter"});
  EXPECT_EQ(waitForFile("stopped"), before);
  EXPECT_EQ(waitForPane(modes, "1 1"), "1 1");

  sendKeys({"fg", "Enter"});
  // The intro turns the keys' echo off before it hides the cursor again.
  ASSERT_EQ(waitForPane(modes, "0 0"), "0 0");
  sendKeys({"xyz", "Enter"});
  EXPECT_EQ(waitForFile("typed"), "xyz");
  ASSERT_TRUE(waitForHandOver());
  EXPECT_EQ(shownAgainst(goldenScreen("finished_vga"), 30, kColumns), "");
}

// tmux does not grow a window when asked: an 80 x 24 one loses row 25, and standard error
// says so once the intro has handed over.
TEST_F(TmuxWindow, AnEightyByTwentyFourWindowThatCannotGrowGetsALineOnStandardError) {
  startCommand(kIntro + " --instant 2> err", kColumns, 24);
  ASSERT_TRUE(waitForHandOver());
  EXPECT_EQ(waitForFile("err"),
            "intro: the 80 x 24 window did not show row 25 of the 80 x 25 screen: enlarge it, or "
            "see all of it with --record or --screenshot\n");
}

// A recording played back in a terminal of its own 80 x 25 leaves every row of the screen
// in place (no line feed on row 25 scrolls the title off) and the player's terminal as a
// program that ended would: the cursor shown on the last row, autowrap on. The scenes'
// marker events, which asciinema 2.2 does not know, do not stop it.
TEST_F(TmuxWindow, APlayedBackRecordingKeepsItsScreenAndLeavesTheCursorShownAndAutowrapOn) {
  if (findInPath("asciinema").empty()) GTEST_FAIL() << "asciinema is not installed";
  const testing_support::Diskette recorded;
  const ProcessRun run =
      runProcess({kIntro, "--instant", "--record", diskette_.path("intro.cast")}, recorded.dir());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string recording = testing_support::readFile(diskette_.path("intro.cast"));
  std::size_t markers = 0;
  for (auto at = recording.find(", \"m\", "); at != std::string::npos;
       at = recording.find(", \"m\", ", at + 1)) {
    ++markers;
  }
  EXPECT_EQ(markers, 6u);
  startCommand("asciinema play -s 8 intro.cast; echo done > played; read -r _", kColumns, kRows);
  ASSERT_EQ(waitForFile("played"), "done\n");
  EXPECT_EQ(waitForPane("#{cursor_flag} #{wrap_flag}", "1 1"), "1 1");
  EXPECT_EQ(paneFormat("#{cursor_y}"), "24");  // row 25, from 0
  const std::string pane = tmux({"capture-pane", "-p", "-t", "intro"}).out;
  const std::string golden = testing_support::readFile(INTRO_GOLDEN_DIR "/finished_vga.txt");
  EXPECT_EQ(pane.substr(0, pane.find('\n')), golden.substr(0, golden.find('\n')));
}

// The sample next program writes its line where the intro left the cursor, the first row
// below the 25 rows of cells, and every row of the intro's screen stays.
TEST_F(TmuxWindow, TheSampleNextProgramWritesBelowTheScreen) {
  const testing_support::Diskette sample{std::nullopt};
  const ProcessRun pack = runProcess(
      {testing_support::kGlx, "pack", testing_support::kNextProgram, "-o", sample.path("MAIN.GLX")},
      sample.dir());
  ASSERT_EQ(pack.exitStatus, 0) << pack.err;
  startCommand("cd '" + sample.dir() + "' && " + kIntro + " --instant; exec sleep infinity",
               kColumns, 30);
  const std::string line = "VGA 640x480 mode 12, adapter bits 0, presets 1/67";
  const bool written = waitForText(line);
  const std::string pane = tmux({"capture-pane", "-p", "-t", "intro"}).out;
  ASSERT_TRUE(written) << pane;
  std::vector<std::string> rows;
  std::istringstream lines(pane);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_GE(rows.size(), 27u) << pane;
  EXPECT_EQ(rows[25], line);
  const std::string golden = testing_support::readFile(INTRO_GOLDEN_DIR "/finished_vga.txt");
  std::istringstream goldenLines(golden);
  for (int row = 0; row < kRows; ++row) {
    std::string expected;
    std::getline(goldenLines, expected);
    EXPECT_EQ(rows[static_cast<std::size_t>(row)], expected) << "row " << row + 1;
  }
}

}  // namespace
