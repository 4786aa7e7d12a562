// The intro inside a real GNU screen, on a pty this test plays as an 8-colour xterm (so
// that screen names its windows TERM=screen, eight colours in terminfo) or a 256-colour one.
// Screen's log keeps the very bytes the intro wrote into its window. Whether the intro knows
// screen by its STY or, with STY gone (as after sudo), by the type screen names its windows
// (TERM=screen...), it must draw sixteen colours as the bright codes (or the type's 256) and never
// as bold, ask nothing that screen would take for its status line and show as the outer window's
// title, and hand over with nothing of screen's answers among the keys typed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "support/diskette.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/pty_run.h"
#include "support/run_process.h"
#include "support/sgr_params.h"
#include "support/temp_dir.h"
#include "support/wait_limit.h"

namespace {

using testing_support::findInPath;
using testing_support::kSavingProgram;
using testing_support::sgrParams;

constexpr const char* kClear = "\x1b[H\x1b[J";     // TERM=screen's clear
constexpr const char* kTitleWord = "QUENTAVOLDE";  // on the sample text's title row

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool isSixteenColourParam(int p) {
  return p == 0 || p == 7 || p == 27 || p == 5 || p == 25 || p == 39 || p == 49 ||
         (p >= 30 && p <= 37) || (p >= 40 && p <= 47) || (p >= 90 && p <= 97) ||
         (p >= 100 && p <= 107);
}

// GNU screen's own files: its socket folder (which must be private), a start-up file that
// skips its greeting, logs each window's output and ends the session with its terminal
// rather than detaching it, and that log (whole once screen ended). The session `session`
// of `program` is ended with it, however the test went, so that none outlives the test.
class ScreenHome {
 public:
  ScreenHome(std::string program, std::string session)
      : program_(std::move(program)), session_(std::move(session)) {
    ::mkdir(sockets().c_str(), 0700);
    testing_support::writeFile(
        rcFile(), "startup_message off\nautodetach off\nlogfile " + log() + "\ndeflog on\n");
  }
  ~ScreenHome() {
    testing_support::runProcess({program_, "-S", session_, "-X", "quit"}, dir_.dir(),
                                {"SCREENDIR=" + sockets()});
    testing_support::waitUntil([&] { return std::filesystem::is_empty(sockets()); },
                               kRunLimitSeconds);
  }
  ScreenHome(const ScreenHome&) = delete;
  ScreenHome& operator=(const ScreenHome&) = delete;
  const std::string& session() const { return session_; }
  std::string sockets() const { return dir_.path("sockets"); }
  std::string rcFile() const { return dir_.path("screenrc"); }
  std::string log() const { return dir_.path("window.log"); }
  const std::string& home() const { return dir_.dir(); }

 private:
  std::string program_;
  std::string session_;
  testing_support::TempDir dir_;
};

struct ScreenCase {
  const char* name;
  const char* outerTerm;  // screen names its windows after it
  bool keepSty;
  const char* clear;  // the window's type's
  bool sixteenColours;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class GnuScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(GnuScreen, GetsItsColoursNeverBoldAndNoAnswerReachesTheNextProgram) {
  const ScreenCase& c = GetParam();
  const std::string program = findInPath("screen");
  if (program.empty()) GTEST_FAIL() << "GNU screen is not installed";
  const Diskette diskette(kSavingProgram);
  const ScreenHome screen(program, "intro-test-" + std::to_string(getpid()));
  testing_support::PtyOptions options;
  options.rows = 30;
  options.columns = 100;
  options.extraEnv = {std::string("TERM=") + c.outerTerm, "STY", "TMUX",
                      "SCREENDIR=" + screen.sockets(), "HOME=" + screen.home()};
  const std::string command = std::string(c.keepSty ? "" : "unset STY; ") + "cd '" +
                              diskette.dir() + "' && exec " + kIntro + " 2> intro-stderr";
  PtyProcess outer({program, "-c", screen.rcFile(), "-S", screen.session(), "sh", "-c", command},
                   diskette.dir(), options);
  // The intro's first frame as screen shows it outside: keys typed now come during the start.
  ASSERT_TRUE(outer.runUntil([&] { return has(outer.output(), kTitleWord); }, kRunLimitSeconds))
      << testing::PrintToString(outer.output().substr(0, 300));
  outer.type("one two three\n");
  ASSERT_TRUE(outer.runUntil([&] { return exists(diskette.path("ready")); }, kRunLimitSeconds))
      << testing_support::readFile(diskette.path("intro-stderr"));
  outer.type("\nEND\n");
  const ProcessEnd end = outer.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);

  EXPECT_EQ(testing_support::readFile(diskette.path("typed")), "one two three\n\n");
  EXPECT_EQ(testing_support::readFile(diskette.path("intro-stderr")), "");
  const std::string written = testing_support::readFile(screen.log());
  // STY or the type names screen: nothing needs asking.
  EXPECT_FALSE(has(written, "\x1b[>c"));
  // Nothing about pictures, and no string screen would show as its status line or title.
  EXPECT_FALSE(has(written, "\x1b_")) << testing::PrintToString(written.substr(0, 120));
  EXPECT_FALSE(has(outer.output(), "Gi=31"));
  // From the last clear on, the screen as drawn for what the intro knows by then.
  ASSERT_TRUE(has(written, c.clear)) << testing::PrintToString(written.substr(0, 200));
  const std::set<int> params = sgrParams(written.substr(written.rfind(c.clear)));
  EXPECT_EQ(params.count(1), 0u) << "bold";
  if (!c.sixteenColours) return;
  EXPECT_TRUE(std::any_of(params.begin(), params.end(), [](int p) { return p >= 90; }));
  for (const int p : params) EXPECT_TRUE(isSixteenColourParam(p)) << "SGR parameter " << p;
}

INSTANTIATE_TEST_SUITE_P(
    KnownBy, GnuScreen,
    testing::Values(ScreenCase{"Sty", "xterm", true, "\x1b[H\x1b[J", true},
                    ScreenCase{"ItsType", "xterm", false, "\x1b[H\x1b[J", true},
                    // TERM=screen.xterm-256color: 256 colours, a type that takes strings.
                    ScreenCase{"StyIn256Colours", "xterm-256color", true, "\x1b[H\x1b[2J", false}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
