// The adapter's picture on a pseudo-terminal that answers as kitty does: what the intro
// writes when the window is resized, when it is continued, at an ending signal and at the
// hand-over, and that the recording stays cells.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/base64.h"
#include "support/diskette.h"
#include "support/programs.h"
#include "support/pty_run.h"
#include "support/read_png.h"
#include "support/run_process.h"

namespace {

// A whole picture, and a part of a later still written into it.
constexpr const char* kPicture = "\x1b_Ga=T,f=100,i=1,p=1";
constexpr const char* kPicturePart = "\x1b_Ga=f,f=100,i=1,r=1,";
constexpr const char* kClear = "\x1b[2J";
constexpr const char* kBurst = "\x1b[16t\x1b[?2026$p\x1b[c";
// 400 pixel rows in text rows of 19 pixels cover rows 1 to 22 (counted from 1).
constexpr const char* kRowBelowPicture = "\x1b[23H";

int count(const std::string& text, const std::string& part, std::size_t from = 0) {
  int n = 0;
  for (auto at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// The intro forced to kitty on a 100 x 40 pty whose kernel window size has no pixels: it
// asks the cell size (and whether updates can be drawn whole) and draws cells meanwhile,
// and this side answers as kitty with 10 x 19 pixel cells.
class KittyPty {
 public:
  explicit KittyPty(const Diskette& diskette, std::vector<std::string> args = {}, int rows = 40,
                    int columns = 100, const std::string& cellReply = "\x1b[6;19;10t") {
    testing_support::PtyOptions options;
    options.rows = rows;
    options.columns = columns;
    std::vector<std::string> argv{kIntro, "--graphics", "kitty"};
    argv.insert(argv.end(), args.begin(), args.end());
    intro.emplace(argv, diskette.dir(), options);
    EXPECT_TRUE(intro->runUntil([&] { return intro->output().find(kBurst) != std::string::npos; },
                                kRunLimitSeconds));
    intro->type(cellReply + "\x1b[?62;c");
  }
  bool waitForPictures(int n, std::size_t from = 0) {
    return intro->runUntil([&] { return count(intro->output(), kPicture, from) >= n; },
                           kRunLimitSeconds);
  }
  // Whole pictures or parts of them.
  bool waitForDrawings(int n) {
    return intro->runUntil([&] { return drawings(intro->output()) >= n; }, kRunLimitSeconds);
  }
  static int drawings(const std::string& out) {
    return count(out, kPicture) + count(out, kPicturePart);
  }
  std::optional<PtyProcess> intro;
};

// A resize and a continue each clear the window and draw the still shown again; the
// hand-over leaves the cursor on the first text row below the picture.
TEST(PictureTerminal, RepaintsAfterAResizeAndAContinueAndHandsOverBelowThePicture) {
  const Diskette diskette;
  KittyPty pty(diskette);
  PtyProcess& intro = *pty.intro;
  ASSERT_TRUE(pty.waitForPictures(1));
  EXPECT_EQ(intro.output().find("\x1b[6;19;10t"), std::string::npos);

  const std::size_t beforeResize = intro.output().size();
  intro.resize(41, 100);
  ASSERT_TRUE(pty.waitForPictures(1, beforeResize));
  const std::string afterResize = intro.output().substr(beforeResize);
  EXPECT_LT(afterResize.find(kClear), afterResize.find(kPicture));

  intro.sendSignal(SIGSTOP);
  ASSERT_TRUE(intro.runUntil([&] { return testing_support::processState(intro.pid()) == 'T'; },
                             kRunLimitSeconds));
  intro.collectWritten();  // what it wrote before the stop
  const std::size_t beforeContinue = intro.output().size();
  intro.sendSignal(SIGCONT);
  ASSERT_TRUE(pty.waitForPictures(1, beforeContinue));
  const std::string afterContinue = intro.output().substr(beforeContinue);
  EXPECT_LT(afterContinue.find(kClear), afterContinue.find(kPicture));

  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  const std::string& out = intro.output();
  const auto lastPicture = out.rfind(kPicture);
  EXPECT_NE(out.find(std::string("\x1b[?7h") + kRowBelowPicture, lastPicture), std::string::npos)
      << testing::PrintToString(out.substr(out.size() - 40));
  EXPECT_EQ(intro.errorOutput(), "");
}

// An ending signal leaves the last still on the screen and the cursor below it.
TEST(PictureTerminal, AnEndingSignalLeavesTheCursorBelowThePicture) {
  const Diskette diskette;
  KittyPty pty(diskette);
  PtyProcess& intro = *pty.intro;
  ASSERT_TRUE(pty.waitForDrawings(2));
  const std::size_t beforeSignal = intro.output().size();
  intro.sendSignal(SIGTERM);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 128 + SIGTERM);
  const std::string after = intro.output().substr(beforeSignal);
  // The cursor to the picture's last text row, then a new line under it (the pty adds a
  // carriage return to the line feed), and the cursor shown in the type's own words
  // (xterm-256color's cnorm).
  EXPECT_NE(after.find("\x1b[22H\r"), std::string::npos) << testing::PrintToString(after);
  EXPECT_TRUE(after.ends_with("\n\x1b[?12l\x1b[?25h")) << testing::PrintToString(after);
  EXPECT_EQ(count(after, kClear), 0);
}

// asciicast has no pictures: the recording is cells whatever the terminal shows.
TEST(PictureTerminal, TheRecordingStaysCells) {
  const Diskette diskette;
  KittyPty pty(diskette, {"--record", "run.cast"});
  PtyProcess& intro = *pty.intro;
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_GE(KittyPty::drawings(intro.output()), 2);
  std::ifstream cast(diskette.path("run.cast"));
  std::stringstream text;
  text << cast.rdbuf();
  EXPECT_EQ(text.str().find("_G"), std::string::npos);
  EXPECT_NE(text.str().find("\\u001b[25H"), std::string::npos) << text.str().substr(0, 300);
}

// One kitty graphics command: its keys and its PNG, joined from its chunks (m=1: more).
struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::vector<unsigned char> png;
};

std::vector<KittyCommand> kittyCommands(const std::string& out) {
  std::vector<KittyCommand> commands;
  std::string data;
  bool more = false;
  for (auto at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const auto end = out.find("\x1b\\", at);
    const auto semicolon = out.find(';', at);
    if (end == std::string::npos || semicolon > end) break;
    std::map<std::string, std::string> keys;
    std::istringstream parts(out.substr(at + 3, semicolon - at - 3));
    for (std::string part; std::getline(parts, part, ',');) {
      const auto equals = part.find('=');
      if (equals != std::string::npos) keys[part.substr(0, equals)] = part.substr(equals + 1);
    }
    if (!more) commands.push_back({keys, {}});
    data += out.substr(semicolon + 1, end - semicolon - 1);
    more = keys["m"] == "1";
    if (!more) {
      commands.back().png = testing_support::base64Decode(data);
      data.clear();
    }
  }
  return commands;
}

int keyOf(const KittyCommand& command, const std::string& key) {
  const auto found = command.keys.find(key);
  return found == command.keys.end() ? 0 : std::stoi(found->second);
}

// The picture a kitty window shows at the end: the last whole picture with every later
// changed rectangle written into it.
render::Image shownKittyPicture(const std::string& out) {
  render::Image shown;
  for (const KittyCommand& command : kittyCommands(out)) {
    const render::Image part = testing_support::readPngBytes(command.png).image;
    const auto action = command.keys.find("a");
    if (action == command.keys.end()) continue;
    if (action->second == "T") {
      shown = part;
      continue;
    }
    if (action->second != "f") continue;
    const int left = keyOf(command, "x");
    const int top = keyOf(command, "y");
    EXPECT_EQ(part.width, keyOf(command, "s"));
    EXPECT_EQ(part.height, keyOf(command, "v"));
    EXPECT_LE(left + part.width, shown.width);
    EXPECT_LE(top + part.height, shown.height);
    for (int y = 0; y < part.height && top + y < shown.height; ++y) {
      for (int x = 0; x < part.width && left + x < shown.width; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          shown.rgb[static_cast<std::size_t>(((top + y) * shown.width + left + x) * 3 + channel)] =
              part.rgb[static_cast<std::size_t>((y * part.width + x) * 3 + channel)];
        }
      }
    }
  }
  return shown;
}

// A window of 2000 x 1000 pixels (200 x 50 cells of 10 x 20) holds the picture at twice its
// size, 1440 x 800: the window ends with it pixel for pixel as --screenshot --scale 2, on 40
// text rows, and the next program on the 41st.
TEST(PictureTerminal, ABigWindowGetsTheLargestScaleThatFits) {
  const Diskette diskette;
  const testing_support::ProcessRun shot = testing_support::runProcess(
      {kIntro, "--instant", "--scale", "2", "--screenshot", "shot.png"}, diskette.dir());
  ASSERT_EQ(shot.exitStatus, 0) << shot.err;
  const render::Image expected = testing_support::readPng(diskette.path("shot.png")).image;
  ASSERT_EQ(expected.width, 1440);
  ASSERT_EQ(expected.height, 800);

  // On the real clock: under --instant the run may reach its end before the answer does.
  KittyPty pty(diskette, {}, 50, 200, "\x1b[6;20;10t");
  const ProcessEnd end = pty.intro->wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << pty.intro->errorOutput();
  EXPECT_NE(pty.intro->output().find("\x1b[?7h\x1b[41H"), std::string::npos);
  EXPECT_EQ(pty.intro->errorOutput(), "");
  const render::Image shown = shownKittyPicture(pty.intro->output());
  EXPECT_EQ(shown.width, 1440);
  EXPECT_EQ(shown.height, 800);
  EXPECT_TRUE(shown.rgb == expected.rgb);
}

// The sample next program writes its line where the intro left the cursor, the first text
// row below the picture, and moves nowhere else: the picture stays whole above it.
TEST(PictureTerminal, TheSampleNextProgramWritesItsLineBelowThePicture) {
  const Diskette diskette{std::nullopt};
  const testing_support::ProcessRun pack = testing_support::runProcess(
      {testing_support::kGlx, "pack", testing_support::kNextProgram, "-o", "MAIN.GLX"},
      diskette.dir());
  ASSERT_EQ(pack.exitStatus, 0) << pack.err;
  KittyPty pty(diskette);
  const ProcessEnd end = pty.intro->wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << pty.intro->errorOutput();
  const std::string& out = pty.intro->output();
  const auto below = out.rfind(kRowBelowPicture);
  ASSERT_NE(below, std::string::npos);
  const auto whole = out.rfind(kPicture);
  const auto part = out.rfind(kPicturePart);
  ASSERT_NE(whole, std::string::npos) << testing::PrintToString(out.substr(0, 400));
  EXPECT_GT(below, part == std::string::npos ? whole : std::max(whole, part));
  // The terminal adds a carriage return to the line feed.
  EXPECT_EQ(out.substr(below + std::string(kRowBelowPicture).size()),
            "\x1b[0mVGA 640x480 mode 12, adapter bits 0, presets 1/67\r\r\n\x1b[?25h");
}

// A window dragged: hundreds of resizes while the intro runs on the real clock cost one
// repaint once the window stops changing, not one each; the run ends with the whole picture drawn
// for the last size, and its bytes stay within twice those of a run without resizes.
TEST(PictureTerminal, AStormOfResizesIsRepaintedOnce) {
  const Diskette quiet;
  KittyPty still(quiet);
  ASSERT_FALSE(still.intro->wait(kRunLimitSeconds).timedOut);
  const std::size_t stillBytes = still.intro->output().size();

  const Diskette diskette;
  KittyPty pty(diskette);
  PtyProcess& intro = *pty.intro;
  ASSERT_TRUE(pty.waitForPictures(1));
  constexpr int kResizes = 300;
  for (int i = 1; i <= kResizes; ++i) intro.resize(40 + i % 3, 100 + i % 7);
  const std::size_t afterStorm = intro.output().size();
  ASSERT_FALSE(diskette.handedOver()) << "the run ended before the storm did";
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  const std::string& out = intro.output();
  EXPECT_GE(count(out, kPicture, afterStorm), 1);
  EXPECT_LE(out.size(), 2 * stillBytes) << count(out, kPicture) << " whole pictures";
}

}  // namespace
