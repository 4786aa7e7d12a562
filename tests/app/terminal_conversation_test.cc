// The conversation with the terminal on a real pty, this test playing the terminal: it
// answers the query burst as kitty or as an xterm VT340 would, on time or late as over a
// slow link, while the user types and pastes. The next program saves what it reads: not
// one byte of a reply may reach it, and the typed keys must, in order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/base64.h"
#include "support/diskette.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/pty_run.h"
#include "support/read_png.h"
#include "support/run_process.h"
#include "support/sixel_decode.h"

namespace {

using testing_support::kSavingProgram;

constexpr const char* kDa1 = "\x1b[c";
constexpr const char* kKittyPicture = "\x1b_Ga=T,f=100";
constexpr const char* kSixel = "\x1bP";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One terminal the test plays: its type, what it answers to the burst, split where keys
// are typed among its replies, and what its picture looks like in the intro's output.
struct PlayedTerminal {
  const char* name;
  const char* term;
  std::string repliesBefore;  // keys are typed between the two halves
  std::string repliesAfter;
  const char* picture;
};

const PlayedTerminal kKitty{"kitty", "TERM=xterm-kitty",
                            "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\",
                            "\x1b[6;19;10t\x1b[?2026;2$y\x1b[?62;c", kKittyPicture};
const PlayedTerminal kVt340{"xterm as a VT340", "TERM=xterm",
                            "\x1bP>|XTerm(379)\x1b\\\x1b[6;20;10t\x1b[?2;0;1000;1000S",
                            "\x1b[?2026;0$y\x1b[>41;379;0c\x1b[?63;1;2;4;6;9;15;16;22;28c", kSixel};

struct ConversationCase {
  const char* name;
  const PlayedTerminal* terminal;
  int lateMs;         // how long after the burst the replies start
  std::size_t paste;  // bytes pasted right after the first keys
  // The replies come in pieces of this many bytes, each read before the next comes, as
  // from a slow link; 0: all at once.
  std::size_t piece = 0;
};

void PrintTo(const ConversationCase& c, std::ostream* out) {
  *out << c.name;
}

// A paste of lines, so that the next program reads it line by line.
std::string pasteOf(std::size_t size) {
  std::string paste;
  for (int line = 0; paste.size() < size; ++line) {
    paste += "pasted line " + std::to_string(line) + " of the text the user pasted\n";
  }
  return paste.substr(0, size - 1) + "\n";
}

class Conversation : public testing::TestWithParam<ConversationCase> {};

TEST_P(Conversation, NoReplyReachesTheNextProgramAndTheKeysDoInOrder) {
  const ConversationCase& c = GetParam();
  const Diskette diskette(kSavingProgram);
  testing_support::PtyOptions options;
  options.rows = 40;
  options.columns = 100;
  options.extraEnv = {c.terminal->term};
  PtyProcess intro({kIntro}, diskette.dir(), options);
  ASSERT_TRUE(intro.runUntil([&] { return has(intro.output(), kDa1); }, kRunLimitSeconds));
  const std::string first = c.paste > 0 ? "one " + pasteOf(c.paste) : "one ";
  intro.type("one ");
  std::string rest = first.substr(4);
  ASSERT_TRUE(intro.runUntil(
      [&] {
        rest.erase(0, intro.offer(rest));
        return rest.empty();
      },
      kRunLimitSeconds));
  // The link's delay: the replies leave the terminal this long after the burst came.
  const auto late = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.lateMs);
  intro.runUntil([&] { return std::chrono::steady_clock::now() >= late; }, kRunLimitSeconds);
  const std::string replies = c.terminal->repliesBefore + "two " + c.terminal->repliesAfter;
  std::size_t at = 0;
  for (; c.piece > 0 && at + c.piece < replies.size(); at += c.piece) {
    intro.type(replies.substr(at, c.piece));
    ASSERT_TRUE(intro.runUntil([&] { return intro.unreadInput() == 0; }, kRunLimitSeconds))
        << "a piece of the replies was never read: " << at;
  }
  intro.type(replies.substr(at) + "three\n");
  ASSERT_TRUE(intro.runUntil([&] { return exists(diskette.path("ready")); }, kRunLimitSeconds))
      << intro.errorOutput();
  intro.type("\nEND\n");
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();

  const std::string typed = testing_support::readFile(diskette.path("typed"));
  EXPECT_FALSE(has(typed, "\x1b")) << testing::PrintToString(typed.substr(0, 200));
  const std::string& out = intro.output();
  EXPECT_TRUE(has(out.substr(out.find(kDa1)), c.terminal->picture));
  if (c.paste == 0) {
    EXPECT_EQ(typed, "one two three\n\n");
    EXPECT_EQ(intro.errorOutput(), "");
    return;
  }
  // The terminal's input queue holds 4 KiB: what it could not take back is said, with its
  // size, and what it took is the start of what was typed, in order.
  const std::string typedInOrder = first + "two three\n";
  ASSERT_GE(typed.size(), 1u);
  const std::string kept = typed.substr(0, typed.size() - 1);  // the line END closed
  EXPECT_EQ(typedInOrder.compare(0, kept.size(), kept), 0);
  const std::size_t lost = typedInOrder.size() - kept.size();
  EXPECT_GT(lost, 0u);
  EXPECT_EQ(intro.errorOutput(),
            "intro: " + std::to_string(lost) +
                " bytes typed while the terminal was asked what it is could not be kept for the "
                "next program (the terminal's input holds 4 KiB)\n");
}

INSTANTIATE_TEST_SUITE_P(
    PlayedTerminals, Conversation,
    testing::Values(ConversationCase{"KittyOnTime", &kKitty, 0, 0},
                    ConversationCase{"Kitty300msLate", &kKitty, 300, 0},
                    ConversationCase{"Kitty1sLate", &kKitty, 1000, 0},
                    ConversationCase{"Vt340OnTime", &kVt340, 0, 0},
                    ConversationCase{"Vt340300msLate", &kVt340, 300, 0},
                    ConversationCase{"Vt3401sLate", &kVt340, 1000, 0},
                    ConversationCase{"KittyWithAPaste", &kKitty, 300, 200 * 1024},
                    ConversationCase{"Vt3401sLateWithAPaste", &kVt340, 1000, 200 * 1024},
                    ConversationCase{"KittyInPiecesOfFive", &kKitty, 0, 0, 5},
                    ConversationCase{"Vt340InPiecesOfThree", &kVt340, 0, 0, 3}),
    [](const testing::TestParamInfo<ConversationCase>& info) { return info.param.name; });

// A pty nobody answers on: the first frame comes right after the burst, the very bytes a
// run asked for cells writes, and the hand-over follows as with cells; on a 256-colour type,
// which cells ask nothing, and on an 8-colour one, which cells ask its name.
TEST(SilentTerminal, GetsTheFirstFrameRightAfterTheBurstAsWithCells) {
  const std::string takeTerminal = "\x1b[?25l\x1b[?7l";
  const std::string pictureQuestions =
      "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[>0q\x1b[16t\x1b[?2;1;0S\x1b[?2026$p";
  struct Case {
    const char* term;
    std::string autoBurst;
    std::string cellsBurst;
  };
  const Case cases[] = {
      {"TERM=xterm-256color", pictureQuestions + "\x1b[c", ""},
      {"TERM=xterm", pictureQuestions + "\x1b[>c\x1b[c", "\x1b[>0q\x1b[>c\x1b[c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    std::vector<std::string> outputs;
    for (const char* graphics : {"auto", "cells"}) {
      SCOPED_TRACE(graphics);
      const Diskette diskette;
      testing_support::PtyOptions options;
      options.extraEnv = {c.term};
      PtyProcess intro({kIntro, "--instant", "--graphics", graphics}, diskette.dir(), options);
      const ProcessEnd end = intro.wait(kRunLimitSeconds);
      ASSERT_FALSE(end.timedOut);
      EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
      EXPECT_TRUE(diskette.handedOver());
      EXPECT_EQ(intro.errorOutput(), "");
      outputs.push_back(intro.output());
    }
    const std::string cellsStart = takeTerminal + c.cellsBurst;
    ASSERT_TRUE(outputs[1].starts_with(cellsStart))
        << testing::PrintToString(outputs[1].substr(0, 80));
    EXPECT_EQ(outputs[0], takeTerminal + c.autoBurst + outputs[1].substr(cellsStart.size()));
  }
}

}  // namespace

namespace {

// The largest window a kernel holds, 65535 columns, and a terminal that answers a cell of
// a million pixels square: the reply is no answer, nothing overflows (the sanitizer build
// runs this too), and the intro says why it drew text and hands over.
TEST(AbsurdTerminal, AMillionPixelCellInTheWidestWindowHandsOverAsText) {
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.rows = 25;
  options.columns = 65535;
  options.extraEnv = {"TERM=xterm-kitty"};
  PtyProcess intro({kIntro, "--graphics", "kitty"}, diskette.dir(), options);
  ASSERT_TRUE(intro.runUntil([&] { return has(intro.output(), kDa1); }, kRunLimitSeconds));
  intro.type("\x1b[6;1000000;1000000t\x1b[?2;0;1000000;1000000S\x1b[?62;c");
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  EXPECT_FALSE(has(intro.output(), kKittyPicture));
  EXPECT_EQ(intro.errorOutput(),
            "intro: drawn as text, not as a picture (kitty): the terminal does not tell its size "
            "in pixels\n");
}

}  // namespace

namespace {

// The recording's events after its header line.
std::string recordedEvents(const std::string& cast) {
  return cast.substr(cast.find('\n') + 1);
}

// A recording is the same whatever terminal the run was drawn in: exact colours on an
// 8-colour type that names itself xterm only after the recording began, on a 256-colour
// type, and with no terminal at all.
TEST(Recording, HoldsExactColoursWhateverTheTerminal) {
  const Diskette alone;
  const testing_support::ProcessRun run = testing_support::runProcess(
      {kIntro, "--instant", "--graphics", "cells", "--record", "run.cast"}, alone.dir());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string expected = testing_support::readFile(alone.path("run.cast"));
  EXPECT_TRUE(has(expected, "\"TERM\": \"xterm-256color\""));
  EXPECT_TRUE(has(expected, "[38;2;"));  // 24-bit colours
  struct Case {
    const char* term;
    const char* reply;  // answers the burst, with DA1's last; empty: nothing is asked
  };
  for (const Case& c : {Case{"TERM=xterm", "\x1bP>|XTerm(379)\x1b\\\x1b[?62;22c"},
                        Case{"TERM=xterm-256color", ""}}) {
    SCOPED_TRACE(c.term);
    const Diskette diskette;
    testing_support::PtyOptions options;
    options.extraEnv = {c.term};
    PtyProcess intro({kIntro, "--instant", "--graphics", "cells", "--record", "run.cast"},
                     diskette.dir(), options);
    if (*c.reply != '\0') {
      ASSERT_TRUE(intro.runUntil([&] { return has(intro.output(), kDa1); }, kRunLimitSeconds));
      intro.type(c.reply);
    }
    const ProcessEnd end = intro.wait(kRunLimitSeconds);
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
    const std::string cast = testing_support::readFile(diskette.path("run.cast"));
    EXPECT_TRUE(has(cast.substr(0, cast.find('\n')), "\"TERM\": \"xterm-256color\""));
    EXPECT_TRUE(recordedEvents(cast) == recordedEvents(expected));
  }
}

}  // namespace

namespace {

// A sixel picture the intro wrote, and the text row (from 1) it was placed at.
struct PlacedSixel {
  int row = 1;
  testing_support::SixelPicture picture;
};

// Every sixel picture the intro wrote, in order, each placed by the cursor move before it.
std::vector<PlacedSixel> sixelsIn(const std::string& out) {
  std::vector<PlacedSixel> pictures;
  for (auto at = out.find(kSixel); at != std::string::npos; at = out.find(kSixel, at + 1)) {
    const auto end = out.find("\x1b\\", at);
    if (end == std::string::npos) break;
    const std::string sequence = out.substr(at, end + 2 - at);
    if (sequence.find('q') == std::string::npos || sequence.starts_with("\x1bP>|")) continue;
    PlacedSixel placed{1, testing_support::decodeSixel(sequence)};
    const auto move = out.rfind("\x1b[", at);
    if (move != std::string::npos && out[at - 1] == 'H') {
      placed.row = std::max(1, std::atoi(out.c_str() + move + 2));  // ESC [ H: row 1
    }
    pictures.push_back(std::move(placed));
  }
  return pictures;
}

// An xterm as a VT340 (DA1 with 4) in a window of 2000 x 1000 pixels, big enough for the
// picture at twice its size: the sixels never go past the largest picture it takes, its
// XTSMGRAPHICS answer or, with none, xterm's default of 1000 x 1000, and the picture is the
// largest whole-pixel scale within that, pixel for pixel the --screenshot at that scale.
TEST(SixelLimit, TheLargestScaleWithinWhatTheTerminalTakes) {
  constexpr int kCellHeight = 20;
  struct Case {
    const char* name;
    std::string limitReply;
    int scale;
  };
  const Case cases[] = {{"no answer: 1000 x 1000", "", 1},
                        {"800 x 600", "\x1b[?2;0;800;600S", 1},
                        {"1500 x 900", "\x1b[?2;0;1500;900S", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Diskette diskette;
    const std::string shot = "shot" + std::to_string(c.scale) + ".png";
    const testing_support::ProcessRun screenshot = testing_support::runProcess(
        {kIntro, "--instant", "--scale", std::to_string(c.scale), "--screenshot", shot},
        diskette.dir());
    ASSERT_EQ(screenshot.exitStatus, 0) << screenshot.err;
    const render::Image expected = testing_support::readPng(diskette.path(shot)).image;

    testing_support::PtyOptions options;
    options.rows = 50;
    options.columns = 200;
    options.extraEnv = {"TERM=xterm"};
    PtyProcess intro({kIntro, "--instant"}, diskette.dir(), options);
    // The answers are typed before the run can end: they wait in the terminal's input for
    // the burst, so the verdict does not hang on how fast this test answers.
    intro.type("\x1bP>|XTerm(379)\x1b\\\x1b[6;" + std::to_string(kCellHeight) + ";10t" +
               c.limitReply + "\x1b[?63;1;2;4;6;9;15;16;22;28c");
    const ProcessEnd end = intro.wait(kRunLimitSeconds);
    ASSERT_TRUE(has(intro.output(), kDa1));
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
    EXPECT_EQ(intro.errorOutput(), "");
    const auto pictures = sixelsIn(intro.output());
    ASSERT_FALSE(pictures.empty());
    // The window as the sixels leave it: each drawn over the last at its row.
    std::vector<render::Rgb> shown(static_cast<std::size_t>(expected.width * expected.height));
    std::vector<bool> drawn(shown.size());
    for (const auto& [row, picture] : pictures) {
      ASSERT_EQ(picture.error, "");
      EXPECT_LE(picture.width, c.limitReply.empty() ? 1000 : c.scale == 1 ? 800 : 1500);
      EXPECT_LE(picture.height, c.limitReply.empty() ? 1000 : c.scale == 1 ? 600 : 900);
      ASSERT_EQ(picture.width, expected.width);
      const int top = (row - 1) * kCellHeight;
      ASSERT_LE(top + picture.height, expected.height);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          if (!picture.isSet(x, y)) continue;
          const auto at = static_cast<std::size_t>((top + y) * expected.width + x);
          shown[at] = picture.at(x, y);
          drawn[at] = true;
        }
      }
    }
    int wrong = 0;
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        const render::Rgb want = expected.pixel(x, y);
        const auto at = static_cast<std::size_t>(y * expected.width + x);
        const render::Rgb got = shown[at];
        // A sixel colour is given in percent: within 1 % of each channel.
        if (!drawn[at] || std::abs(got.r - want.r) > 3 || std::abs(got.g - want.g) > 3 ||
            std::abs(got.b - want.b) > 3) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

namespace {

// The terminal the test plays picks how the screen is drawn: its replies to the burst
// (name, cell size, graphics) decide the protocol, and the hand-over leaves the cursor on
// the first text row below the picture the terminal was sent.
struct GraphicsCase {
  const char* name;
  const char* term;
  std::string replies;  // after the burst, DA1's last
  const char* picture;  // how its pictures begin; nullptr: drawn as cells
  int rowBelow;         // the first text row below a 720 x 400 picture, counted from 1
};

void PrintTo(const GraphicsCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr const char* kItermPicture = "\x1b]1337;File=inline=1;";
const char* const kPictureStarts[] = {kKittyPicture, kItermPicture, kSixel};

class ChosenGraphics : public testing::TestWithParam<GraphicsCase> {};

// The last inline image a run sent, decoded by libpng.
testing_support::ReadPng lastInlinePicture(const std::string& out) {
  const auto start = out.rfind(kItermPicture);
  const auto colon = out.find(':', start);
  const auto bell = out.find('\a', colon);
  if (start == std::string::npos || colon == std::string::npos || bell == std::string::npos) {
    ADD_FAILURE() << "no whole inline image";
    return {};
  }
  return testing_support::readPngBytes(
      testing_support::base64Decode(out.substr(colon + 1, bell - colon - 1)), "inline image");
}

TEST_P(ChosenGraphics, TheRepliesPickTheProtocolAndTheCursorEndsBelowThePicture) {
  const GraphicsCase& c = GetParam();
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.rows = 40;
  options.columns = 100;
  options.extraEnv = {c.term};
  PtyProcess intro({kIntro, "--screenshot", "shot.png"}, diskette.dir(), options);
  ASSERT_TRUE(intro.runUntil([&] { return has(intro.output(), kDa1); }, kRunLimitSeconds));
  intro.type(c.replies);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  EXPECT_EQ(intro.errorOutput(), "");

  const std::string& out = intro.output();
  const std::string drawn = out.substr(out.find(kDa1));
  for (const char* start : kPictureStarts) {
    EXPECT_EQ(has(drawn, start), c.picture == start) << testing::PrintToString(start);
  }
  if (c.picture == nullptr) return;
  const std::string below = "\x1b[?7h\x1b[" + std::to_string(c.rowBelow) + "H";
  EXPECT_NE(out.find(below, out.rfind(c.picture)), std::string::npos)
      << testing::PrintToString(out.substr(out.size() - std::min<std::size_t>(out.size(), 40)));
  if (c.picture != kItermPicture) return;
  // Each inline image is the whole screen: the last one is the finished screen, pixel for
  // pixel as the run's own screenshot shows it.
  const auto shown = lastInlinePicture(out);
  const auto shot = testing_support::readPng(diskette.path("shot.png"));
  EXPECT_EQ(shown.image.width, 720);
  EXPECT_EQ(shown.image.height, 400);
  EXPECT_TRUE(shown.image.rgb == shot.image.rgb);
}

INSTANTIATE_TEST_SUITE_P(
    PlayedTerminals, ChosenGraphics,
    testing::Values(
        // A name that shows inline images wins over the sixel its DA1 offers.
        GraphicsCase{"WezTermByItsName", "TERM=xterm-256color",
                     "\x1bP>|WezTerm 20240203-110809-5046fc22\x1b\\\x1b[6;19;10t\x1b[?62;4;22c",
                     kItermPicture, 23},
        // kitty's graphics win over sixel.
        GraphicsCase{"KittyBeforeSixel", "TERM=xterm-kitty",
                     "\x1b_Gi=31;OK\x1b\\\x1b[6;19;10t\x1b[?62;4;22c", kKittyPicture, 23},
        // Sixel by DA1 alone, in cells of 20 pixel rows: 400 rows cover rows 1 to 20.
        GraphicsCase{"SixelWithoutAName", "TERM=xterm",
                     "\x1b[6;20;10t\x1b[?2;0;1000;1000S\x1b[?63;4c", kSixel, 21},
        // A multiplexer passes no picture through, whatever the terminal behind it offers.
        GraphicsCase{"SixelInsideTmux", "TERM=xterm-256color",
                     "\x1bP>|tmux 3.3a\x1b\\\x1b[6;20;10t\x1b[?2;0;1000;1000S\x1b[?63;4c", nullptr,
                     0},
        // No graphics in DA1 and no name: cells.
        GraphicsCase{"NothingOffered", "TERM=xterm-256color", "\x1b[6;19;10t\x1b[?62;22c", nullptr,
                     0}),
    [](const testing::TestParamInfo<GraphicsCase>& info) { return info.param.name; });

}  // namespace
