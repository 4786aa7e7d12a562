// What the terminal's answers change, seen where a user sees it: the bytes the terminal is
// sent after an answer, the picture it gets, and what the next program reads of the keys
// typed meanwhile. This test plays the terminal on a real pty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_run.h"
#include "support/sixel_decode.h"

namespace {

using testing_support::kSavingProgram;

constexpr const char* kDa1 = "\x1b[c";
constexpr const char* kBeginUpdate = "\x1b[?2026h";
constexpr const char* kEndUpdate = "\x1b[?2026l";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The intro on a pty of 40 x 100 cells, started with the saving next program.
struct AnsweringRun {
  explicit AnsweringRun(const char* term, std::vector<std::string> args = {})
      : diskette(kSavingProgram), intro(argv(args), diskette.dir(), options(term)) {}

  static std::vector<std::string> argv(const std::vector<std::string>& args) {
    std::vector<std::string> all{kIntro};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  static testing_support::PtyOptions options(const char* term) {
    testing_support::PtyOptions o;
    o.rows = 40;
    o.columns = 100;
    o.extraEnv = {term};
    return o;
  }
  // Waits for the query burst, which ends with DA1.
  bool burstSent() {
    return intro.runUntil([&] { return has(intro.output(), kDa1); }, kRunLimitSeconds);
  }
  // Waits for the next program, then ends its reading; what it read.
  std::string nextProgramRead() { return testing_support::nextProgramReads(intro, diskette); }

  Diskette diskette;
  PtyProcess intro;
};

// The last keys typed before listening ends may be the start of a sequence: a lone Esc, or
// a key's sequence cut short. They were typed, not answered, so the next program reads
// them as they were, on a terminal that answers nothing.
TEST(TerminalAnswers, AnUnfinishedSequenceTypedLastReachesTheNextProgram) {
  const std::string cases[] = {"ab\x1b", "ab\x1b[1;5", "ab\x1bP>"};
  for (const std::string& keys : cases) {
    SCOPED_TRACE(testing::PrintToString(keys));
    AnsweringRun run("TERM=xterm-256color");
    ASSERT_TRUE(run.burstSent());
    run.intro.type(keys);
    EXPECT_EQ(run.nextProgramRead(), keys + "\n");
  }
}

// A terminal that has begun answering (XTVERSION at once) but whose DA1 answer comes late,
// after the real clock's last pause ended: the end waits for it from the moment it began,
// so the answer is taken out and the next program reads only the keys.
TEST(TerminalAnswers, ALateDa1FromAnAnsweringTerminalIsWaitedForAtTheEnd) {
  AnsweringRun run("TERM=xterm-256color");
  ASSERT_TRUE(run.burstSent());
  run.intro.type("ab\x1bP>|XTerm(379)\x1b\\");
  // The copy warning is the last still; its pause of 2 s (36 ticks) ends the run.
  ASSERT_TRUE(
      run.intro.runUntil([&] { return has(run.intro.output(), "vervolgen!"); }, kRunLimitSeconds));
  const auto late = std::chrono::steady_clock::now() + std::chrono::milliseconds(2300);
  run.intro.runUntil([&] { return std::chrono::steady_clock::now() >= late; }, kRunLimitSeconds);
  run.intro.type("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c");
  EXPECT_EQ(run.nextProgramRead(), "ab\n");
}

// A terminal that says it draws updates whole (DECRQM 2026 answered): from then on the
// cells of each still go out between the begin and the end of one update; before the
// answer not one such code.
TEST(TerminalAnswers, TheSynchronizedOutputAnswerBracketsEachStillFromThenOn) {
  AnsweringRun run("TERM=xterm-256color");
  ASSERT_TRUE(run.burstSent());
  run.intro.collectWritten();
  const std::size_t answeredAt = run.intro.output().size();
  run.intro.type("\x1bP>|XTerm(379)\x1b\\\x1b[?2026;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c");
  run.nextProgramRead();
  const std::string& out = run.intro.output();
  EXPECT_FALSE(has(out.substr(0, answeredAt), kBeginUpdate));
  const std::string after = out.substr(answeredAt);
  // The title screen's stills after the answer: the panel, its fill, the text's eight
  // steps, the notice and the warning; each its own update.
  EXPECT_GE(count(after, kBeginUpdate), 5u) << testing::PrintToString(after.substr(0, 300));
  EXPECT_EQ(count(after, kBeginUpdate), count(after, kEndUpdate));
  // Begun, ended, begun again: never two begins in a row, and the cells in between.
  std::size_t at = after.find(kBeginUpdate);
  while (at != std::string::npos) {
    const std::size_t end = after.find(kEndUpdate, at);
    ASSERT_NE(end, std::string::npos);
    const std::size_t next = after.find(kBeginUpdate, at + 1);
    EXPECT_TRUE(next == std::string::npos || next > end);
    EXPECT_GT(end - at, std::string(kBeginUpdate).size());
    at = next;
  }
  // The last still, the copy warning, is drawn inside an update.
  const std::size_t warning = after.rfind("\x1b[");
  EXPECT_LT(after.rfind(kBeginUpdate), warning);
}

// kitty's graphics answer counts only for the image the query named (31): an answer for
// image 310 is another image's, so the screen stays cells, and not one kitty picture goes
// out; the same answer for image 31 gets the pictures.
TEST(TerminalAnswers, KittysAnswerCountsOnlyForTheQueriedImage) {
  for (const std::string image : {"310", "31"}) {
    SCOPED_TRACE("image " + image);
    AnsweringRun run("TERM=xterm-kitty");
    ASSERT_TRUE(run.burstSent());
    run.intro.type("\x1b_Gi=" + image +
                   ";OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;19;10t\x1b[?62;c");
    run.nextProgramRead();
    EXPECT_EQ(has(run.intro.output(), "\x1b_Ga=T"), image == "31");
  }
}

// A sixel terminal whose largest picture is 800 wide and 600 high (XTSMGRAPHICS answers
// width, then height): the VGA picture, 720 x 400, fits and is drawn as sixel, at the scale
// the window holds (1000 x 800 pixels: scale 1).
TEST(TerminalAnswers, ASixelLimitWiderThanHighIsReadWidthFirst) {
  AnsweringRun run("TERM=xterm");
  ASSERT_TRUE(run.burstSent());
  run.intro.type(
      "\x1bP>|XTerm(379)\x1b\\\x1b[6;20;10t\x1b[?2;0;800;600S\x1b[?2026;0$y"
      "\x1b[>41;379;0c\x1b[?63;1;2;4;6;9;15;16;22;28c");
  run.nextProgramRead();
  const std::string& out = run.intro.output();
  const std::size_t burst = out.find(kDa1);
  const std::size_t sixel = out.find("\x1bP", burst);
  ASSERT_NE(sixel, std::string::npos)
      << "no sixel picture; standard error: " << run.intro.errorOutput();
  const testing_support::SixelPicture picture = testing_support::decodeSixel(out.substr(sixel));
  EXPECT_EQ(picture.error, "");
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 400);
}

// Keys pasted while the terminal answers, more than its input queue holds, with the paste
// still arriving when listening stops: the bytes already waiting in the queue then leave
// less room for the keys given back, and those the queue cannot take are lost. Every byte
// is either read by the next program or counted in the notice.
TEST(TerminalAnswers, KeysPastTheQueueWithAPasteStillArrivingAreCountedExactly) {
  AnsweringRun run("TERM=xterm-256color", {"--instant"});
  ASSERT_TRUE(run.burstSent());
  std::string paste;
  for (int line = 0; paste.size() < 256 * 1024; ++line) {
    paste += "pasted line " + std::to_string(line) + " of a long paste\n";
  }
  // The paste begun before the answer, more than the queue can take back, and going on
  // right behind it in the same bytes.
  const std::size_t beforeAnswer = 8192;
  std::string rest =
      paste.substr(0, beforeAnswer) + "\x1b[?64;1;2;6;22c" + paste.substr(beforeAnswer);
  ASSERT_TRUE(run.intro.runUntil(
      [&] {
        rest.erase(0, run.intro.offer(rest));
        return rest.empty();
      },
      kRunLimitSeconds));
  const std::string typed = run.nextProgramRead();
  ASSERT_FALSE(typed.empty());
  const std::size_t kept = typed.size() - 1;  // the line END closed
  ASSERT_LT(kept, paste.size());
  const std::size_t lost = paste.size() - kept;
  // The notice's count. A byte of the paste that reaches the queue in the very moment a
  // key is given back can take the key's place unseen: the kernel says nothing of it, so
  // one byte more may be lost than counted.
  const std::string& err = run.intro.errorOutput();
  const std::string before = "intro: ";
  const std::string after =
      " bytes typed while the terminal was asked what it is could not be kept for the next "
      "program (the terminal's input holds 4 KiB)\n";
  ASSERT_TRUE(err.starts_with(before) && err.ends_with(after)) << "standard error: " << err;
  const std::size_t counted =
      std::stoul(err.substr(before.size(), err.size() - before.size() - after.size()));
  EXPECT_GE(lost, counted) << "kept " << kept << " of " << paste.size();
  EXPECT_LE(lost, counted + 1) << "kept " << kept << " of " << paste.size();
}

}  // namespace
