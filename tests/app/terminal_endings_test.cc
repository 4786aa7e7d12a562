// Every way a run ends, on a pty this test plays as kitty over a slow link: the answers to
// the query burst come late, or in pieces, and the user typed "ab" at the start. Whatever
// reads the terminal next (the next program, or a shell after an error or a Ctrl-C) must
// read exactly the keys typed, never an answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_run.h"

namespace {

using testing_support::kSavingProgram;

constexpr const char* kDa1Query = "\x1b[c";
constexpr const char* kKittyPicture = "\x1b_Ga=T,f=100";
const std::string kKittyAnswers =
    "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;20;10t\x1b[?2026;2$y\x1b[?62;c";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

testing_support::PtyOptions kittyWindow() {
  testing_support::PtyOptions options;
  options.rows = 50;
  options.columns = 200;
  options.extraEnv = {"TERM=xterm-kitty"};
  return options;
}

// Waits until the intro has sent its burst, types "ab", and `lateMs` after the burst sends
// `pieces` of kitty's answers, each `gapMs` after the one before.
void answerLate(PtyProcess& intro, int lateMs, const std::vector<std::string>& pieces,
                int gapMs = 0) {
  ASSERT_TRUE(intro.runUntil([&] { return has(intro.output(), kDa1Query); }, kRunLimitSeconds));
  const auto burst = std::chrono::steady_clock::now();
  intro.type("ab");
  auto at = burst + std::chrono::milliseconds(lateMs);
  for (const std::string& piece : pieces) {
    intro.runUntil([&] { return std::chrono::steady_clock::now() >= at; }, kRunLimitSeconds);
    intro.type(piece);
    at += std::chrono::milliseconds(gapMs);
  }
}

// A shell after the intro: whatever the terminal's input holds once the intro has ended,
// read until it has been quiet for a second.
std::vector<std::string> thenAShell(const std::vector<std::string>& introArgs) {
  std::vector<std::string> argv = {
      "/bin/sh", "-c",
      "trap : INT; \"$0\" \"$@\"; stty -icanon -echo min 0 time 10; cat > after; : > finished"};
  argv.insert(argv.end(), introArgs.begin(), introArgs.end());
  return argv;
}

std::string shellReads(PtyProcess& shell, const Diskette& diskette) {
  const ProcessEnd end = shell.wait(kRunLimitSeconds);
  EXPECT_FALSE(end.timedOut);
  EXPECT_TRUE(exists(diskette.path("finished"))) << shell.errorOutput();
  return testing_support::readFile(diskette.path("after"));
}

struct LateCase {
  int lateMs;
  bool picture;  // the answers come in time for the picture
};

void PrintTo(const LateCase& c, std::ostream* out) {
  *out << c.lateMs << " ms late";
}

class InstantRun : public testing::TestWithParam<LateCase> {};

// --instant on a link up to a second slow: the run waits for the answers, the finished
// screen is kitty's picture, and the next program reads only "ab".
TEST_P(InstantRun, WaitsForTheAnswersAndGetsThePicture) {
  const Diskette diskette(kSavingProgram);
  PtyProcess intro({kIntro, "--instant"}, diskette.dir(), kittyWindow());
  answerLate(intro, GetParam().lateMs, {kKittyAnswers});
  EXPECT_EQ(nextProgramReads(intro, diskette), "ab\n");
  const std::string& out = intro.output();
  if (GetParam().picture) {
    EXPECT_TRUE(has(out.substr(out.find(kDa1Query)), kKittyPicture));
  }
}

INSTANTIATE_TEST_SUITE_P(KittyLate, InstantRun,
                         testing::Values(LateCase{30, true}, LateCase{100, true},
                                         LateCase{300, true}, LateCase{600, true},
                                         LateCase{1000, false}),
                         [](const testing::TestParamInfo<LateCase>& info) {
                           return std::to_string(info.param.lateMs) + "ms";
                         });

// The answers in two pieces 50 ms apart under --instant: a reply begun is waited for to its
// end.
TEST(InstantRunInPieces, AReplyBegunIsWaitedForToItsEnd) {
  const Diskette diskette(kSavingProgram);
  PtyProcess intro({kIntro, "--instant"}, diskette.dir(), kittyWindow());
  answerLate(intro, 0, {kKittyAnswers.substr(0, 5), kKittyAnswers.substr(5)}, 50);
  EXPECT_EQ(nextProgramReads(intro, diskette), "ab\n");
}

// On the real clock a terminal that answers DA1 first and the rest 10 ms later: the run
// listens to its end, so the rest is kept from the next program too.
TEST(RealClockRun, AnAnswerAfterDa1IsKeptFromTheNextProgram) {
  const Diskette diskette(kSavingProgram);
  PtyProcess intro({kIntro}, diskette.dir(), kittyWindow());
  answerLate(intro, 0, {"\x1b[?62;c", "\x1b_Gi=31;OK\x1b\\\x1bP>|kitty(0.26.5)\x1b\\"}, 10);
  EXPECT_EQ(nextProgramReads(intro, diskette), "ab\n");
}

class ErrorEnding : public testing::TestWithParam<int> {};

// No K7.ASC: the run ends with error 53, and the shell after it reads exactly "ab".
TEST_P(ErrorEnding, TheShellAfterItReadsOnlyTheKeys) {
  const Diskette diskette;
  diskette.remove("K7.ASC");
  PtyProcess shell(thenAShell({kIntro, "--instant"}), diskette.dir(), kittyWindow());
  answerLate(shell, GetParam(), {kKittyAnswers});
  EXPECT_EQ(shellReads(shell, diskette), "ab");
}

INSTANTIATE_TEST_SUITE_P(KittyLate, ErrorEnding, testing::Values(100, 600),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });

// The intro's process id: the one child of the shell `shell` runs.
pid_t childOf(pid_t shell) {
  const std::string children = testing_support::readFile(
      "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  return children.empty() ? -1 : static_cast<pid_t>(std::stol(children));
}

struct SignalCase {
  const char* name;
  int signal;        // sent to the intro; 0: Ctrl-C typed on the terminal
  const char* kept;  // what the shell after it reads of the keys "ab"
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class EndingSignal : public testing::TestWithParam<SignalCase> {};

// An ending signal at 0.3 s of a real-clock run, kitty's answers 0.9 s after the burst: the
// intro takes them in before it ends, and the shell after it reads no answer. The keys typed
// go back to it, except after Ctrl-C, on which the terminal throws its keys away.
TEST_P(EndingSignal, TheShellAfterItReadsNoAnswer) {
  const SignalCase& c = GetParam();
  const Diskette diskette;
  PtyProcess shell(thenAShell({kIntro}), diskette.dir(), kittyWindow());
  ASSERT_TRUE(shell.runUntil([&] { return has(shell.output(), kDa1Query); }, kRunLimitSeconds));
  const auto burst = std::chrono::steady_clock::now();
  shell.type("ab");
  shell.runUntil(
      [&] { return std::chrono::steady_clock::now() >= burst + std::chrono::milliseconds(300); },
      kRunLimitSeconds);
  if (c.signal == 0) {
    shell.type("\x03");
  } else {
    const pid_t intro = childOf(shell.pid());
    ASSERT_GT(intro, 0);
    ASSERT_EQ(::kill(intro, c.signal), 0);
  }
  shell.runUntil(
      [&] { return std::chrono::steady_clock::now() >= burst + std::chrono::milliseconds(900); },
      kRunLimitSeconds);
  shell.type(kKittyAnswers);
  EXPECT_EQ(shellReads(shell, diskette), c.kept);
}

INSTANTIATE_TEST_SUITE_P(KittyLate, EndingSignal,
                         testing::Values(SignalCase{"CtrlC", 0, ""},
                                         SignalCase{"Sigterm", SIGTERM, "ab"},
                                         SignalCase{"Sighup", SIGHUP, "ab"}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return info.param.name;
                         });

}  // namespace
