// The intro on a real terminal (a pseudo-terminal) when things happen to it mid-run: stop
// signals, Ctrl-C, keys typed, no terminal at all, the terminal going away.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/diskette.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/pty_process.h"
#include "support/run_process.h"
#include "support/stray_control.h"

namespace {

using testing_support::Diskette;
using testing_support::kIntro;
using testing_support::ProcessEnd;
using testing_support::PtyProcess;

// Longer than the intro's 6.4 s, short enough that a hang fails soon.
constexpr double kRunLimitSeconds = 30;

bool echoAndLineModeOn(const PtyProcess& intro) {
  const tcflag_t modes = ECHO | ICANON;
  return (intro.settings().c_lflag & modes) == modes;
}

// After the intro last hid the cursor: colours reset, autowrap on, and the cursor shown last.
void expectTerminalGivenBack(const PtyProcess& intro) {
  EXPECT_TRUE(echoAndLineModeOn(intro));
  const std::string& out = intro.output();
  const auto hidden = out.rfind("\x1b[?25l");
  ASSERT_NE(hidden, std::string::npos);
  const std::string after = out.substr(hidden);
  EXPECT_NE(after.find("\x1b[0m"), std::string::npos);
  EXPECT_NE(after.find("\x1b[?7h"), std::string::npos);
  EXPECT_TRUE(after.ends_with("\x1b[?25h")) << testing::PrintToString(after);
  EXPECT_EQ(testing_support::findStrayControl(out), "");
}

struct StopCase {
  int signal;
  double afterSeconds;
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << sigabbrev_np(c.signal) << " after " << c.afterSeconds << " s";
}

class StopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsWith128PlusItsNumberAndGivesTheTerminalBack) {
  const Diskette diskette;
  PtyProcess intro({kIntro}, diskette.dir());
  intro.runFor(GetParam().afterSeconds);
  intro.sendSignal(GetParam().signal);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 128 + GetParam().signal);
  EXPECT_FALSE(diskette.handedOver());
  expectTerminalGivenBack(intro);
}

INSTANTIATE_TEST_SUITE_P(MidIntro, StopSignal,
                         testing::Values(StopCase{SIGINT, 0.5}, StopCase{SIGTERM, 0.5},
                                         StopCase{SIGHUP, 0.5}, StopCase{SIGINT, 3},
                                         StopCase{SIGTERM, 3}, StopCase{SIGHUP, 3}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param.signal)) + "After" +
                                  std::to_string(static_cast<int>(info.param.afterSeconds * 1000)) +
                                  "ms";
                         });

TEST(TerminalKeys, CtrlCTypedMidIntroStopsItLikeSigint) {
  const Diskette diskette;
  PtyProcess intro({kIntro}, diskette.dir());
  intro.runFor(0.5);
  intro.type("\x03");
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 128 + SIGINT);
  EXPECT_FALSE(diskette.handedOver());
  expectTerminalGivenBack(intro);
}

TEST(TerminalKeys, KeysTypedMidIntroAreNotEchoedAndWaitForTheNextProgram) {
  const Diskette diskette("#!/bin/sh\nIFS= read -r line\nprintf '%s' \"$line\" > typed\n");
  PtyProcess intro({kIntro}, diskette.dir());
  intro.runFor(1);
  intro.type("abc\r");
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_EQ(testing_support::readFile(diskette.path("typed")), "abc");
  EXPECT_EQ(intro.output().find("abc"), std::string::npos);
  EXPECT_TRUE(echoAndLineModeOn(intro));
}

TEST(PlainOutput, FileOrPipeGetsNoEscapeSequenceAndTheNextProgramStillStarts) {
  const Diskette diskette("#!/bin/sh\necho next program\n");
  const auto toFile = testing_support::runProcess({kIntro, "--instant"}, diskette.dir());
  EXPECT_EQ(toFile.exitStatus, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "next program\n");
  const auto toPipe =
      testing_support::runWithOutputPipe({kIntro, "--instant"}, diskette.dir(), false);
  EXPECT_EQ(toPipe.exitStatus, 0) << toPipe.err;
  EXPECT_EQ(toPipe.out, "next program\n");
}

TEST(TerminalGone, ClosedTerminalEndsTheIntroAsItsHangupSignal) {
  const Diskette diskette;
  PtyProcess intro({kIntro}, diskette.dir());
  intro.runFor(0.5);
  intro.hangUp();
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 128 + SIGHUP);
  EXPECT_FALSE(diskette.handedOver());
}

TEST(TerminalGone, WithHangupIgnoredTheIntroPlaysOnAndHandsOver) {
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.ignoreHangup = true;
  PtyProcess intro({kIntro}, diskette.dir(), options);
  intro.runFor(0.5);
  intro.hangUp();
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
}

// A reader that has gone makes every write to the pipe fail with EPIPE.
TEST(TerminalGone, OutputPipeWithoutReaderNeverEndsTheIntroBySigpipe) {
  const Diskette diskette;
  const auto played =
      testing_support::runWithOutputPipe({kIntro, "--instant"}, diskette.dir(), true, true);
  EXPECT_EQ(played.signal, 0);
  EXPECT_EQ(played.exitStatus, 0);
  EXPECT_TRUE(diskette.handedOver());

  // The run-time error report goes to the same dead pipe.
  std::filesystem::remove(diskette.path("K7.ASC"));
  const auto failed =
      testing_support::runWithOutputPipe({kIntro, "--instant"}, diskette.dir(), true, true);
  EXPECT_EQ(failed.signal, 0);
  EXPECT_EQ(failed.exitStatus, 1);
}

}  // namespace
