// The intro on a real terminal (a pseudo-terminal) when things happen to it mid-run: ending
// signals, Ctrl-C, Ctrl-Z and continue (also under bash and sh with job control), keys
// typed, no terminal at all, the terminal going away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/diskette.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/pty_run.h"
#include "support/run_process.h"
#include "support/screen_dump.h"
#include "support/sgr_params.h"
#include "support/stray_control.h"
#include "support/terminfo_type.h"
#include "support/wait_limit.h"

namespace {

using testing_support::sgrParams;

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
  EXPECT_NE(after.find("\x1b[m"), std::string::npos);  // xterm-256color's sgr0
  EXPECT_NE(after.find("\x1b[?7h"), std::string::npos);
  EXPECT_TRUE(after.ends_with("\x1b[?25h")) << testing::PrintToString(after);
  EXPECT_EQ(testing_support::findStrayControl(out), "");
}

// Collects output until the intro has taken the terminal (its signal handlers are in place
// by then: it hides the cursor after installing them), however slow the machine, then
// `moreSeconds` on: when the signal comes is the case itself, and any moment must pass.
void runUntilDrawing(PtyProcess& pty, std::size_t from, double moreSeconds) {
  pty.runUntil([&] { return pty.output().find("\x1b[?25l", from) != std::string::npos; });
  pty.runFor(moreSeconds);
}

// SIGINT, SIGRTMIN3, ...: the real-time signals have no abbreviation of their own.
std::string signalName(int signal) {
  if (signal >= SIGRTMIN) return "SIGRTMIN" + std::to_string(signal - SIGRTMIN);
  return std::string("SIG") + sigabbrev_np(signal);
}

struct StopCase {
  int signal;
  double afterSeconds;
  // A fault (SIGSEGV, SIGABRT, ...): the intro ends by the signal itself after giving the
  // terminal back, so that the core dump is made; any other ends with 128 + its number.
  bool fault = false;
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << signalName(c.signal) << " after " << c.afterSeconds << " s";
}

class StopSignal : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignal, EndsTheWayTheSignalWouldAndGivesTheTerminalBack) {
  const Diskette diskette;
  // The intro inherits the limit: no core file is written by the faults.
  const rlimit noCore{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
  PtyProcess intro({kIntro}, diskette.dir());
  runUntilDrawing(intro, 0, GetParam().afterSeconds);
  intro.sendSignal(GetParam().signal);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  if (GetParam().fault) {
    EXPECT_EQ(end.signal, GetParam().signal);
  } else {
    EXPECT_EQ(end.exitStatus, 128 + GetParam().signal);
  }
  EXPECT_FALSE(diskette.handedOver());
  expectTerminalGivenBack(intro);
}

std::string stopCaseName(const testing::TestParamInfo<StopCase>& info) {
  return signalName(info.param.signal) + "After" +
         std::to_string(static_cast<int>(info.param.afterSeconds * 1000)) + "ms";
}

INSTANTIATE_TEST_SUITE_P(
    MidIntro, StopSignal,
    testing::Values(StopCase{SIGINT, 0.5}, StopCase{SIGTERM, 0.5}, StopCase{SIGHUP, 0.5},
                    StopCase{SIGQUIT, 0.5}, StopCase{SIGUSR1, 0.5}, StopCase{SIGUSR2, 0.5},
                    StopCase{SIGALRM, 0.5}, StopCase{SIGVTALRM, 0.5}, StopCase{SIGPROF, 0.5},
                    StopCase{SIGXCPU, 0.5}, StopCase{SIGPWR, 0.5}, StopCase{SIGIO, 0.5},
                    StopCase{SIGSTKFLT, 0.5}, StopCase{SIGRTMIN, 0.5}, StopCase{SIGRTMIN + 7, 0.5},
                    StopCase{SIGRTMAX, 0.5}, StopCase{SIGABRT, 0.5, true},
                    StopCase{SIGSEGV, 0.5, true}, StopCase{SIGBUS, 0.5, true},
                    StopCase{SIGFPE, 0.5, true}, StopCase{SIGILL, 0.5, true},
                    StopCase{SIGSYS, 0.5, true}, StopCase{SIGTRAP, 0.5, true}, StopCase{SIGINT, 3},
                    StopCase{SIGTERM, 3}, StopCase{SIGHUP, 3}, StopCase{SIGQUIT, 3},
                    StopCase{SIGSEGV, 3, true}),
    stopCaseName);

struct KeyCase {
  std::string key;
  int signal;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.key) << " for SIG" << sigabbrev_np(c.signal);
}

class KeyTyped : public testing::TestWithParam<KeyCase> {};

// Ctrl-C and Ctrl-\ typed on the terminal: the signals the terminal sends for them.
TEST_P(KeyTyped, MidIntroStopsItLikeItsSignal) {
  const Diskette diskette;
  PtyProcess intro({kIntro}, diskette.dir());
  runUntilDrawing(intro, 0, 0.5);
  intro.type(GetParam().key);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exitStatus, 128 + GetParam().signal);
  EXPECT_FALSE(diskette.handedOver());
  expectTerminalGivenBack(intro);
}

INSTANTIATE_TEST_SUITE_P(TerminalKeys, KeyTyped,
                         testing::Values(KeyCase{"\x03", SIGINT}, KeyCase{"\x1c", SIGQUIT}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return "SIG" + std::string(sigabbrev_np(info.param.signal));
                         });

TEST(TerminalKeys, KeysTypedMidIntroAreNotEchoedAndWaitForTheNextProgram) {
  const Diskette diskette("#!/bin/sh\nIFS= read -r line\nprintf '%s' \"$line\" > typed\n");
  PtyProcess intro({kIntro}, diskette.dir());
  runUntilDrawing(intro, 0, 0.5);
  intro.type("abc\r");
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_EQ(testing_support::readFile(diskette.path("typed")), "abc");
  EXPECT_EQ(intro.output().find("abc"), std::string::npos);
  EXPECT_TRUE(echoAndLineModeOn(intro));
}

// The rows (from 1) that cursor positions in `bytes` go to: a whole repaint visits all 25.
std::set<int> rowsPositioned(const std::string& bytes) {
  std::set<int> rows;
  for (auto at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) != 0 || bytes[end] == ';')) {
      ++end;
    }
    if (end == bytes.size() || bytes[end] != 'H') continue;
    const std::string params = bytes.substr(at + 2, end - at - 2);
    rows.insert(params.empty() || params[0] == ';' ? 1 : std::stoi(params));
  }
  return rows;
}

constexpr std::size_t kAllRows = 25;

// SIGSTOP cannot be caught: the intro stays as it is while stopped, and the continue takes
// the terminal again and repaints all of it; then the intro plays on to the hand-over.
TEST(StopAndContinue, ContinueAfterSigstopRepaintsTheWholeScreen) {
  const Diskette diskette;
  PtyProcess intro({kIntro}, diskette.dir());
  runUntilDrawing(intro, 0, 0.5);
  intro.sendSignal(SIGSTOP);
  ASSERT_TRUE(intro.runUntil([&] { return testing_support::processState(intro.pid()) == 'T'; },
                             kRunLimitSeconds));
  intro.collectWritten();  // what it wrote before the stop
  const std::size_t beforeContinue = intro.output().size();
  intro.sendSignal(SIGCONT);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  EXPECT_EQ(rowsPositioned(intro.output().substr(beforeContinue)).size(), kAllRows);
}

// The intro as the leader of its own session: no shell controls its process group, so the
// kernel drops the stop. The terminal is given back, taken again and repainted at once.
TEST(StopAndContinue, CtrlZWithoutAShellGivesTheTerminalBackAndTakesItAgain) {
  const Diskette diskette;
  PtyProcess intro({kIntro}, diskette.dir());
  runUntilDrawing(intro, 0, 1);
  const std::size_t beforeStop = intro.output().size();
  intro.type("\x1a");
  // Taken again: the cursor shown, then a whole repaint after it.
  const auto repainted = [&] {
    const std::string after = intro.output().substr(beforeStop);
    const auto shown = after.find("\x1b[?25h");
    return shown != std::string::npos && rowsPositioned(after.substr(shown)).size() == kAllRows;
  };
  EXPECT_TRUE(intro.runUntil(repainted, kRunLimitSeconds));
  EXPECT_FALSE(echoAndLineModeOn(intro));
  const std::string afterStop = intro.output().substr(beforeStop);
  const auto shown = afterStop.find("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos) << testing::PrintToString(afterStop);
  EXPECT_LT(afterStop.find("\x1b[?7h"), shown);
  EXPECT_NE(afterStop.find("\x1b[?25l", shown), std::string::npos);
  EXPECT_EQ(rowsPositioned(afterStop.substr(shown)).size(), kAllRows);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(echoAndLineModeOn(intro));
  EXPECT_EQ(testing_support::findStrayControl(intro.output()), "");
}

// An interactive shell with job control on its own terminal, typed into as a user would.
class ShellOnPty {
 public:
  ShellOnPty(const std::string& shell, const Diskette& diskette)
      : diskette_(diskette), pty_(argvFor(shell), diskette.dir(), options()) {}

  PtyProcess& pty() { return pty_; }
  void type(const std::string& keys) { pty_.type(keys); }
  // Waits until the file `name` in the diskette's folder has something in it.
  bool waitFor(const std::string& name) {
    return pty_.runUntil([&] { return !testing_support::readFile(diskette_.path(name)).empty(); },
                         kRunLimitSeconds);
  }
  // Types a command line that writes `name` and waits for it; the file's content.
  std::string run(const std::string& command, const std::string& name) {
    type(command + "\r");
    return waitFor(name) ? testing_support::readFile(diskette_.path(name)) : "(not written)";
  }

 private:
  static std::vector<std::string> argvFor(const std::string& shell) {
    if (shell == "bash") return {"/bin/bash", "--norc", "--noprofile", "-i"};
    return {"/bin/sh", "-i"};
  }
  static testing_support::PtyOptions options() {
    testing_support::PtyOptions options;
    options.extraEnv = {"PS1=$ ", "HISTFILE", "ENV"};
    return options;
  }

  const Diskette& diskette_;
  PtyProcess pty_;
};

std::string shellName(const testing::TestParamInfo<std::string>& info) {
  return info.param;
}

struct ShellSignalCase {
  std::string shell;
  int signal;
};

void PrintTo(const ShellSignalCase& c, std::ostream* out) {
  *out << signalName(c.signal) << " under " << c.shell;
}

std::string shellSignalName(const testing::TestParamInfo<ShellSignalCase>& info) {
  return info.param.shell + signalName(info.param.signal);
}

class SignalUnderShell : public testing::TestWithParam<ShellSignalCase> {};

// The shell's terminal settings (stty -g), the cursor and autowrap are as they were before
// the intro, whichever shell started it and whichever signal ended it.
TEST_P(SignalUnderShell, LeavesTheShellsTerminalAsItWas) {
  const Diskette diskette;
  const rlimit noCore{0, 0};  // a fault writes no core file
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
  ShellOnPty shell(GetParam().shell, diskette);
  const std::string before = shell.run("stty -g > before", "before");
  const std::size_t started = shell.pty().output().size();
  shell.type("sh -c 'echo $$ > intro.pid; exec \"$1\"' sh " + kIntro + "; echo $? > status\r");
  ASSERT_TRUE(shell.waitFor("intro.pid"));
  runUntilDrawing(shell.pty(), started, 0.5);
  ::kill(std::stoi(testing_support::readFile(diskette.path("intro.pid"))), GetParam().signal);
  ASSERT_TRUE(shell.waitFor("status"));
  EXPECT_EQ(testing_support::readFile(diskette.path("status")),
            std::to_string(128 + GetParam().signal) + "\n");
  EXPECT_EQ(shell.run("stty -g > after", "after"), before);
  // The cursor shown and autowrap on after the intro last hid the cursor, waited for on the
  // terminal: the pty hands bytes on in its own time, within milliseconds when idle.
  const std::string& out = shell.pty().output();
  const auto givenBack = [&out] {
    const auto hidden = out.rfind("\x1b[?25l");
    return hidden != std::string::npos && out.find("\x1b[?25h", hidden) != std::string::npos &&
           out.find("\x1b[?7h", hidden) != std::string::npos;
  };
  EXPECT_TRUE(shell.pty().runUntil(givenBack, kRunLimitSeconds))
      << testing::PrintToString(out.substr(out.size() - std::min<std::size_t>(out.size(), 300)));
}

std::vector<ShellSignalCase> shellSignalCases() {
  std::vector<ShellSignalCase> cases;
  for (const std::string shell : {"bash", "sh"}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGPWR, SIGIO, SIGRTMIN, SIGSEGV, SIGABRT}) {
      cases.push_back({shell, signal});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachEndingSignal, SignalUnderShell, testing::ValuesIn(shellSignalCases()),
                         shellSignalName);

class CtrlZUnderShell : public testing::TestWithParam<std::string> {};

// Ctrl-Z: the shell gets its terminal back as it was; fg: the intro takes it again,
// repaints the whole screen, and keys typed then are not echoed but wait for the next
// program.
TEST_P(CtrlZUnderShell, StopsWithTheTerminalGivenBackAndFgRepaintsAndTakesKeysAgain) {
  const Diskette diskette("#!/bin/sh\nIFS= read -r line\nprintf '%s' \"$line\" > typed\n");
  ShellOnPty shell(GetParam(), diskette);
  const std::string before = shell.run("stty -g > before", "before");
  const std::size_t started = shell.pty().output().size();
  shell.type(kIntro + "\r");
  runUntilDrawing(shell.pty(), started, 1);
  const std::size_t beforeStop = shell.pty().output().size();
  shell.type("\x1a");
  EXPECT_EQ(shell.run("stty -g > stopped", "stopped"), before);
  const std::string whileStopped = shell.pty().output().substr(beforeStop);
  const auto shown = whileStopped.find("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos) << testing::PrintToString(whileStopped);
  EXPECT_NE(whileStopped.find("\x1b[?7h"), std::string::npos);
  EXPECT_EQ(whileStopped.find("\x1b[?25l", shown), std::string::npos);

  const std::size_t beforeFg = shell.pty().output().size();
  shell.type("fg\r");
  runUntilDrawing(shell.pty(), beforeFg, 0);  // the keys' echo is off before the cursor hides
  shell.type("xyz\r");
  ASSERT_TRUE(shell.waitFor("typed"));
  EXPECT_EQ(testing_support::readFile(diskette.path("typed")), "xyz");
  const std::string afterFg = shell.pty().output().substr(beforeFg);
  EXPECT_EQ(afterFg.find("xyz"), std::string::npos);
  EXPECT_EQ(rowsPositioned(afterFg).size(), kAllRows);
  EXPECT_EQ(shell.run("stty -g > after", "after"), before);
}

INSTANTIATE_TEST_SUITE_P(JobControl, CtrlZUnderShell, testing::Values("bash", "sh"), shellName);

std::string withoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

constexpr double kSecondsPerTick = 65536.0 / 1193180.0;

bool allAscii(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool has(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

enum class Colours { None, Eight, Any };

// A terminal type and locale, and what the intro's bytes on it must look like.
struct TypeCase {
  std::string name;
  std::vector<std::string> env;
  std::vector<std::string> options;
  // Plain lines instead of the screen, and why standard error says so (empty: it says
  // nothing, the type is known to have no cursor addressing).
  bool plain = false;
  std::string plainBecause;
  Colours colours = Colours::Any;
  bool lineDrawing = false;  // frames through the terminal's line-drawing set, all ASCII
  bool utf8 = false;         // frames as UTF-8 box-drawing characters
};

void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string kDoubleRule = "\xe2\x95\x90";  // the frame's double horizontal line

class TerminalType : public testing::TestWithParam<TypeCase> {};

TEST_P(TerminalType, GetsOnlyTheBytesItCanShowAndTheIntroStillHandsOver) {
  const TypeCase& c = GetParam();
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.extraEnv = c.env;
  std::vector<std::string> argv{kIntro, "--instant"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  PtyProcess intro(argv, diskette.dir(), options);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  EXPECT_TRUE(echoAndLineModeOn(intro));
  const std::string& out = intro.output();
  if (c.plain) {
    // The intro's words and line ends, nothing else (the terminal ends lines with CR LF).
    EXPECT_EQ(testing_support::compareGolden("plain_text", withoutCarriageReturns(out)), "");
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    EXPECT_EQ(intro.errorOutput(), c.plainBecause.empty() ? ""
                                                          : "intro: the screen is shown as plain "
                                                            "lines: " +
                                                                c.plainBecause + "\n");
    return;
  }
  EXPECT_EQ(intro.errorOutput(), "");
  EXPECT_EQ(testing_support::findStrayControl(out, c.lineDrawing), "");
  const std::set<int> params = sgrParams(out);
  const std::set<int> attributes{0, 1, 4, 5, 7, 22, 24, 25, 27};
  for (const int p : params) {
    SCOPED_TRACE("SGR parameter " + std::to_string(p));
    if (c.colours == Colours::None) {
      EXPECT_TRUE(attributes.count(p) == 1);
    }
    if (c.colours == Colours::Eight) {
      EXPECT_TRUE(attributes.count(p) == 1 || (p >= 30 && p <= 37) || (p >= 40 && p <= 47) ||
                  p == 39 || p == 49);
    }
  }
  if (c.colours == Colours::Eight) {
    EXPECT_EQ(params.count(33), 1u);  // some colour is shown
  }
  if (c.lineDrawing) {
    EXPECT_TRUE(allAscii(out));
    EXPECT_TRUE(has(out, "\x1b(0") || has(out, "\x0e"));
  }
  if (c.utf8) {
    EXPECT_TRUE(has(out, kDoubleRule));
  }
  if (!c.lineDrawing && !c.utf8) {
    EXPECT_TRUE(allAscii(out));
    EXPECT_FALSE(has(out, "\x1b(0") || has(out, "\x0e"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    TermAndLocale, TerminalType,
    testing::Values(
        TypeCase{"Dumb", {"TERM=dumb"}, {}, true, ""},
        TypeCase{"DumbWithTruecolor", {"TERM=dumb", "COLORTERM=truecolor"}, {}, true, ""},
        TypeCase{"Unset", {"TERM"}, {}, true, "TERM is not set"},
        TypeCase{"Unknown",
                 {"TERM=no-such-terminal", "COLORTERM=truecolor"},
                 {},
                 true,
                 "the terminal type 'no-such-terminal' is not in the terminfo database"},
        TypeCase{"XtermAskedForPlainLines", {}, {"--plain"}, true, ""},
        TypeCase{
            "Vt100InTheCLocale", {"TERM=vt100", "LC_ALL=C"}, {}, false, "", Colours::None, true},
        TypeCase{
            "LinuxInTheCLocale", {"TERM=linux", "LC_ALL=C"}, {}, false, "", Colours::Eight, true},
        TypeCase{"LinuxInUtf8", {"TERM=linux"}, {}, false, "", Colours::Eight, false, true},
        TypeCase{"XtermInThePosixLocale", {"LC_ALL=POSIX"}, {}, false, "", Colours::Any, true},
        TypeCase{"XtermInTheCLocaleAskedForAscii", {"LC_ALL=C"}, {"--charset", "ascii"}, false, ""},
        TypeCase{"XtermInTheCLocaleAskedForUtf8",
                 {"LC_ALL=C"},
                 {"--charset", "UTF-8"},
                 false,
                 "",
                 Colours::Any,
                 false,
                 true},
        TypeCase{"XtermInUtf8AskedForAcs", {}, {"--charset", "acs"}, false, "", Colours::Any, true},
        TypeCase{"XtermInUtf8", {}, {}, false, "", Colours::Any, false, true}),
    [](const testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

// A type whose terminfo strings are not the ANSI ones gets its own and not one CSI: vt52
// from Debian's database, and "odd" compiled by the test. What each must hold, in order.
struct OwnStringsCase {
  std::string name;
  std::vector<std::string> env;
  std::vector<std::string> inOrder;
};

void PrintTo(const OwnStringsCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalsOwnStrings : public testing::TestWithParam<OwnStringsCase> {};

TEST_P(TerminalsOwnStrings, AreTheOnlySequencesWritten) {
  const OwnStringsCase& c = GetParam();
  const testing_support::TerminfoType odd(testing_support::kOddTerminfoSource);
  ASSERT_TRUE(odd.ok()) << odd.error();
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.extraEnv = c.env;
  options.extraEnv.push_back("TERMINFO=" + odd.dir());
  // A window too small for the screen: the grow request is ANSI, so it is not sent either.
  options.rows = 24;
  PtyProcess intro({kIntro, "--instant"}, diskette.dir(), options);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  const std::string& out = intro.output();
  EXPECT_EQ(out.find("\x1b["), std::string::npos);
  EXPECT_TRUE(allAscii(out));
  std::size_t at = 0;
  for (const std::string& part : c.inOrder) {
    at = out.find(part, at);
    ASSERT_NE(at, std::string::npos) << testing::PrintToString(part) << " missing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    TermAndLocale, TerminalsOwnStrings,
    testing::Values(
        // vt52: ESC H ESC J clears, ESC F and ESC G shift the line-drawing set, ESC Y row col
        // addresses (the hand-over's cursor at the start of the 24-row window's last row, as
        // it has no row below the screen: 23 + 32 is '7'); it can neither hide the cursor
        // nor turn autowrap off, and has no automatic margins.
        OwnStringsCase{"Vt52", {"TERM=vt52", "LC_ALL=C"}, {"\033H\033J", "\033F", "\033G\033Y7 "}},
        // The same in a UTF-8 locale: a VT52 shows no byte above 127 whatever the locale.
        OwnStringsCase{"Vt52InUtf8", {"TERM=vt52"}, {"\033H\033J", "\033F", "\033G\033Y7 "}},
        // odd: cursor hidden and autowrap off first, the clear, its addressing, colours and
        // line-drawing set, then at the hand-over its reset, the set left, autowrap on.
        OwnStringsCase{
            "Odd",
            {"TERM=odd", "LC_ALL=C"},
            {"\x1b~0\x1b&0", "\x1b\"0\x1b*", "\x1b=", "\x1b!", "\x1b(", "\x1b\"0\x1b)\x1b&1"}}),
    [](const testing::TestParamInfo<OwnStringsCase>& info) { return info.param.name; });

// In a Latin-1 locale the sample's "financiele" keeps its e with diaeresis, as Latin-1's own
// byte EB, on the screen and in plain lines; the screen's frames come from the line-drawing
// set; no byte is a C1 control.
TEST(TerminalLatin1, ALatin1LocaleGetsTheLettersLatin1Has) {
  for (const bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain lines" : "the screen");
    const Diskette diskette;
    testing_support::PtyOptions options;
    options.extraEnv = {"LC_ALL=xx_YY.ISO-8859-1"};
    std::vector<std::string> argv{kIntro, "--instant"};
    if (plain) argv.push_back("--plain");
    PtyProcess intro(argv, diskette.dir(), options);
    const ProcessEnd end = intro.wait(kRunLimitSeconds);
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
    const std::string& out = intro.output();
    EXPECT_TRUE(has(out, "financi\xeble"));
    EXPECT_EQ(has(out, "\x1b(0"), !plain);
    EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte >= 0x80 && byte < 0xA0;
    }));
  }
}

// Without --instant on a dumb terminal: the words come as the screens stood still on the
// real clock, and the intro hands over after its time. The copy warning's screen comes 80
// ticks after the title's (18 + 9 + 9 + 8 + 36, the pauses between them); a loaded machine
// can only make it later.
TEST(TerminalTypeDumb, GetsTheWordsAsTheScreensStandOnTheRealClock) {
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.extraEnv = {"TERM=dumb"};
  PtyProcess intro({kIntro}, diskette.dir(), options);
  using Clock = std::chrono::steady_clock;
  const auto shows = [&](const std::string& words) { return has(intro.output(), words); };
  // The title came after the last look that did not find it: timed from that look, a
  // slow look at the title cannot make the screens seem closer than they were.
  auto title = Clock::now();
  ASSERT_TRUE(intro.runUntil(
      [&] {
        if (shows("QUENTAVOLDE Voorjaar 1992")) return true;
        title = Clock::now();
        return false;
      },
      kRunLimitSeconds));
  EXPECT_FALSE(diskette.handedOver());
  ASSERT_TRUE(intro.runUntil([&] { return shows("overtreders vervolgen!"); }, kRunLimitSeconds));
  const std::chrono::duration<double> between = Clock::now() - title;
  EXPECT_GE(between.count(), 79 * kSecondsPerTick);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_TRUE(diskette.handedOver());
  EXPECT_EQ(testing_support::compareGolden("plain_text", withoutCarriageReturns(intro.output())),
            "");
  EXPECT_EQ(intro.errorOutput(), "");
}

struct WindowCase {
  int rows;
  int columns;
  std::string request;  // empty when the window is large enough
};

void PrintTo(const WindowCase& c, std::ostream* out) {
  *out << c.columns << " x " << c.rows;
}

class SmallWindow : public testing::TestWithParam<WindowCase> {};

// True when `out` holds a window-size request, ESC [ 8 ; rows ; columns t.
bool hasSizeRequest(const std::string& out) {
  const std::string head = "\x1b[8;";
  for (auto at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    std::size_t i = at + head.size();
    const auto digits = [&] {
      const std::size_t start = i;
      while (i < out.size() && out[i] >= '0' && out[i] <= '9') ++i;
      return i > start;
    };
    if (digits() && i < out.size() && out[i++] == ';' && digits() && i < out.size() &&
        out[i] == 't') {
      return true;
    }
  }
  return false;
}

// A window smaller than 80 x 25 is asked to grow before anything is drawn; when it does
// (SIGWINCH), the intro repaints it, row 25 included.
TEST_P(SmallWindow, IsAskedToGrowTo80By25AndRepaintedWhenItDoes) {
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.rows = GetParam().rows;
  options.columns = GetParam().columns;
  PtyProcess intro({kIntro}, diskette.dir(), options);
  // Until the first screen is drawn as far as the window's last row (row 24 at the most).
  const std::string lastRow = "\x1b[" + std::to_string(std::min(GetParam().rows, 24)) + "H";
  EXPECT_TRUE(intro.runUntil([&] { return has(intro.output(), lastRow); }, kRunLimitSeconds));
  const std::string& out = intro.output();
  if (GetParam().request.empty()) {
    EXPECT_FALSE(hasSizeRequest(out));
  } else {
    EXPECT_TRUE(hasSizeRequest(out));
    // Only the questions of the query burst (this pty tells no pixel size) come before it.
    const std::string questions =
        "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[>0q\x1b[16t\x1b[?2;1;0S\x1b[?2026$p"
        "\x1b[c";
    EXPECT_TRUE(out.starts_with("\x1b[?25l\x1b[?7l" + questions + GetParam().request))
        << testing::PrintToString(out.substr(0, 40));
    EXPECT_FALSE(has(out, "\x1b[25H"));  // the window has no row 25 yet
    const std::size_t beforeGrowing = out.size();
    intro.resize(25, std::max(GetParam().columns, 80));
    EXPECT_TRUE(intro.runUntil(
        [&] { return has(intro.output().substr(beforeGrowing), "\x1b[25H"); }, kRunLimitSeconds));
  }
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_EQ(intro.errorOutput(), "");  // it grew: nothing went unseen
  EXPECT_EQ(testing_support::findStrayControl(intro.output()), "");
}

INSTANTIATE_TEST_SUITE_P(AtTheStart, SmallWindow,
                         testing::Values(WindowCase{24, 80, "\x1b[8;25;80t"},
                                         WindowCase{24, 120, "\x1b[8;25;120t"},
                                         WindowCase{20, 60, "\x1b[8;25;80t"},
                                         WindowCase{25, 80, ""}, WindowCase{30, 100, ""}),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

struct StaysSmallCase {
  int rows;
  int columns;
  int signal;  // 0: played to the hand-over
  std::string note;
};

void PrintTo(const StaysSmallCase& c, std::ostream* out) {
  *out << c.columns << " x " << c.rows << (c.signal != 0 ? " ended by a signal" : "");
}

class WindowThatStaysSmall : public testing::TestWithParam<StaysSmallCase> {};

// A window that does not grow shows what fits; when the terminal is given back for good,
// standard error says once what was not shown.
TEST_P(WindowThatStaysSmall, SaysOnStandardErrorWhatItDidNotShow) {
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.rows = GetParam().rows;
  options.columns = GetParam().columns;
  PtyProcess intro({kIntro}, diskette.dir(), options);
  // Until the window was asked to grow: the screen is shown from then on (before it, the
  // intro may still be asking the terminal what it draws).
  intro.runUntil([&] { return has(intro.output(), "\x1b[8;"); }, kRunLimitSeconds);
  if (GetParam().signal != 0) intro.sendSignal(GetParam().signal);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, GetParam().signal != 0 ? 128 + GetParam().signal : 0);
  EXPECT_EQ(
      intro.errorOutput(),
      GetParam().note + " screen: enlarge it, or see all of it with --record or --screenshot\n");
}

INSTANTIATE_TEST_SUITE_P(
    NotGrown, WindowThatStaysSmall,
    testing::Values(
        StaysSmallCase{24, 80, 0, "intro: the 80 x 24 window did not show row 25 of the 80 x 25"},
        StaysSmallCase{20, 60, SIGTERM,
                       "intro: the 60 x 20 window did not show rows 21-25 and columns 61-80 of "
                       "the 80 x 25"}),
    [](const testing::TestParamInfo<StaysSmallCase>& info) {
      return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) +
             (info.param.signal != 0 ? "EndedBySignal" : "HandedOver");
    });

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
  runUntilDrawing(intro, 0, 0.5);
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
  runUntilDrawing(intro, 0, 0.5);
  intro.hangUp();
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
}

// What a FIFO is sent, read on a thread of its own without ever blocking on it: from the
// first bytes a writer sends to the moment its last writer closes it, or stop().
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("cannot open the FIFO " + path);
    thread_ = std::thread([this] { readToEnd(); });
  }
  ~FifoReader() {
    stop();
    ::close(fd_);
  }
  // Whether `text` has come, waiting for it up to waitLimit(`seconds`).
  bool waitFor(const std::string& text, double seconds) {
    return testing_support::waitUntil([&] { return received().find(text) != std::string::npos; },
                                      seconds);
  }
  void stop() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  // Before any writer has come, a read gives 0 as at the end: the end counts only after
  // bytes came.
  void readToEnd() {
    bool started = false;
    while (!stopped_) {
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, 20);
      char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
        started = true;
      } else if (n == 0 && started) {
        return;
      }
    }
  }

  int fd_;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};

// Under nohup the intro's output is a file (nohup.out) and the terminal only its controlling
// one: when that terminal goes away mid-run, the hangup nohup ignores stays ignored, and the
// run plays to its end and hands over. The recording, sent to a FIFO as the run goes,
// shows when the intro is playing (its signal handling is in place before the first frame).
TEST(TerminalGone, UnderNohupAHangupMidRunIsIgnoredAndTheIntroHandsOver) {
  const std::string nohup = testing_support::findInPath("nohup");
  ASSERT_FALSE(nohup.empty()) << "nohup (coreutils) is not installed";
  const Diskette diskette;
  diskette.makeFifo("run.cast");
  FifoReader recording(diskette.path("run.cast"));
  PtyProcess intro({nohup, kIntro, "--record", "run.cast"}, diskette.dir());
  ASSERT_TRUE(recording.waitFor("\n[", kRunLimitSeconds)) << intro.errorOutput();
  intro.hangUp();
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  recording.stop();
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver());
  // Recorded to the last frame, which gives the cursor back.
  const std::string cast = recording.received();
  EXPECT_NE(cast.find("\\u001b[?25h\"]\n"), std::string::npos)
      << cast.substr(cast.size() > 200 ? cast.size() - 200 : 0);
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
