// The user's terminal of one run over a pty pair in this process, the test playing the
// terminal: its answers switch the view, a resize chooses the picture's scale again, and
// every ending waits for the answers owed, so that the next reader of the terminal finds
// exactly the keys typed.
#include "host/terminal/user_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support/base64.h"
#include "support/pty_pair.h"
#include "support/sgr_params.h"
#include "support/test_pc.h"
#include "support/wait_limit.h"

namespace {

using host::GraphicsMode;
using testing_support::onControllingTerminal;
using testing_support::PtyPair;
using testing_support::waitUntil;

constexpr double kStateLimitSeconds = 30;
constexpr const char* kDa1Query = "\x1b[c";
const std::string kKittyOk = "\x1b_Gi=31;OK\x1b\\";
const std::string kKittyName = "\x1bP>|kitty(0.26.5)\x1b\\";
const std::string kDa1Answer = "\x1b[?62;c";
constexpr const char* kKittyPicture = "\x1b_Ga=T,f=100";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The width of each whole kitty image the terminal was sent, as its PNG's header says.
std::vector<int> kittyImageWidths(const std::string& out);

// A run's terminal: the pty pair, a stand-in PC on the virtual clock and the user's
// terminal on the pty's slave side.
struct PlayedRun {
  explicit PlayedRun(const char* term, host::TerminalRequest request = {},
                     host::KernelWindow window = {50, 200, 2000, 1000}, bool insideScreen = false) {
    pty.resize(window.rows, window.columns, window.xPixels, window.yPixels);
    EXPECT_TRUE(testing_support::makeControlling(pty));
    givesBack = testing_support::keysCanBeGivenBack(pty);
    pty.keepReading();
    host::TerminalEnvironment environment;
    environment.term = term;
    environment.charset = host::Charset::Utf8;
    environment.insideScreen = insideScreen;
    terminal.emplace(pty.slave, pty.slave, environment, request);
    out += pty.written();
  }
  ~PlayedRun() {
    std::string ignored;
    terminal->restore(&ignored);
  }

  // The intro's screen, as far as the test needs one: a cell and a pause.
  void pause() {
    pc.machine.video.setCell(1, 1, {'A', 0x1E});
    pc.runtime.console.pauseSeconds(0.1);
    out += pty.written();
  }
  // Pauses until `done` holds of what the terminal was sent.
  bool pauseUntil(const std::function<bool()>& done) {
    return waitUntil(
        [&] {
          pause();
          return done();
        },
        kStateLimitSeconds, std::chrono::milliseconds(5));
  }
  // Pauses until the terminal's input has been read, then once more, so that what it said
  // is taken up.
  bool pauseUntilRead() {
    const bool read = pauseUntil([&] { return pty.unreadInput() == 0; });
    pause();
    return read;
  }
  void handOver() {
    std::string err;
    EXPECT_TRUE(terminal->handOver(&err)) << err;
    out += pty.written();
  }

  // Whether the kernel gives keys back to this terminal (see keysCanBeGivenBack).
  std::string keysBack(const std::string& typed) const { return givesBack ? typed : ""; }

  PtyPair pty;
  bool givesBack = false;
  testing_support::TestPc pc;
  std::optional<host::UserTerminal> terminal;
  std::string out;
};

host::TerminalRequest autoRequest() {
  host::TerminalRequest request;
  request.graphics = GraphicsMode::Auto;
  return request;
}
const host::TerminalRequest kAuto = autoRequest();

// The answers, sent by a thread `lateMs` after the test saw the burst, in pieces
// `pieceGapMs` apart where `pieces` splits them.
std::thread answerLate(PtyPair& pty, std::vector<std::string> pieces, int lateMs,
                       int pieceGapMs = 0) {
  return std::thread([&pty, pieces, lateMs, pieceGapMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
    for (const std::string& piece : pieces) {
      pty.send(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(pieceGapMs));
    }
  });
}

// kitty's answers come while the intro runs: the cells give way to the picture at the next
// still, the colours reset before the clear that precedes it, and the hand-over leaves the
// keys typed among the answers for the next program.
TEST(UserTerminal, KittysAnswersTurnTheCellsIntoItsPicture) {
  onControllingTerminal([&] {
    PlayedRun run("xterm-kitty", kAuto);
    run.terminal->attach(run.pc.runtime);
    ASSERT_TRUE(waitUntil(
        [&] {
          run.out += run.pty.written();
          return has(run.out, kDa1Query);
        },
        kStateLimitSeconds));
    run.pause();
    EXPECT_EQ(run.terminal->graphics(), GraphicsMode::Cells);
    run.pty.send("a" + kKittyOk + kKittyName + "b\x1b[6;20;10t" + kDa1Answer);
    ASSERT_TRUE(run.pauseUntil([&] { return has(run.out, kKittyPicture); }));
    EXPECT_EQ(run.terminal->graphics(), GraphicsMode::Kitty);
    const std::string beforePicture = run.out.substr(0, run.out.find(kKittyPicture));
    const auto clear = beforePicture.rfind("\x1b[2J");
    ASSERT_NE(clear, std::string::npos);
    EXPECT_TRUE(beforePicture.substr(0, clear).ends_with("\x1b[0m"))
        << testing::PrintToString(beforePicture.substr(clear - std::min<std::size_t>(clear, 30)));
    run.handOver();
    EXPECT_EQ(run.pty.pendingInput(), run.keysBack("ab"));
  });
}

// The window shrinks and grows back while kitty shows the picture: each resize chooses the
// scale again, 2000 x 1000 holds 1440 x 800, 1000 x 800 only 720 x 400, 600 x 300 nothing,
// which turns the picture into cells with the note, and kitty's image is deleted.
TEST(UserTerminal, AResizeChoosesThePicturesScaleAgain) {
  onControllingTerminal([&] {
    PlayedRun run("xterm-kitty", kAuto);
    run.terminal->attach(run.pc.runtime);
    run.pty.send(kKittyOk + kKittyName + kDa1Answer);
    ASSERT_TRUE(run.pauseUntil([&] { return !kittyImageWidths(run.out).empty(); }));
    EXPECT_EQ(kittyImageWidths(run.out).back(), 1440);
    struct Step {
      host::KernelWindow window;
      int width;  // of the picture drawn after it; 0: cells
    };
    const Step steps[] = {
        {{40, 100, 1000, 800}, 720}, {{50, 200, 2000, 1000}, 1440}, {{20, 60, 600, 300}, 0}};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.window.xPixels);
      run.out.clear();
      run.pty.resize(step.window.rows, step.window.columns, step.window.xPixels,
                     step.window.yPixels);
      ::raise(SIGWINCH);
      ASSERT_TRUE(run.pauseUntil([&] {
        return step.width > 0 ? !kittyImageWidths(run.out).empty()
                              : run.terminal->graphics() == GraphicsMode::Cells;
      }));
      if (step.width > 0) {
        EXPECT_EQ(kittyImageWidths(run.out).back(), step.width);
      } else {
        EXPECT_TRUE(has(run.out, "\x1b_Ga=d,d=I,i=1,")) << "kitty's image is not deleted";
      }
    }
    testing::internal::CaptureStderr();
    run.handOver();
    EXPECT_TRUE(has(testing::internal::GetCapturedStderr(), "drawn as text, not as a picture"));
  });
}

// Konsole answers kitty's query and shows whole images, but not the frames that change a
// shown image: it gets every still whole.
TEST(UserTerminal, KonsoleGetsEveryStillWhole) {
  onControllingTerminal([&] {
    PlayedRun run("xterm-256color", kAuto);
    run.terminal->attach(run.pc.runtime);
    run.pty.send(kKittyOk + "\x1bP>|Konsole 22.12.3\x1b\\\x1b[6;20;10t\x1b[?62;1;4c");
    ASSERT_TRUE(run.pauseUntil([&] { return has(run.out, kKittyPicture); }));
    run.pc.machine.video.setCell(2, 2, {'B', 0x1F});
    run.pc.runtime.console.pauseSeconds(0.1);
    run.handOver();
    EXPECT_EQ(count(run.out, "a=f"), 0);
    EXPECT_GE(count(run.out, kKittyPicture), 2);
  });
}

// Every ending waits for the answers owed, on a link up to a second slow and in pieces, and
// then the picture they allow is drawn: the next reader of the terminal finds the keys.
TEST(UserTerminal, TheHandOverWaitsForTheAnswersOwed) {
  onControllingTerminal([&] {
    struct Case {
      const char* name;
      int lateMs;
      int pieceGapMs;
    };
    const Case cases[] = {{"at once", 0, 0}, {"300 ms late", 300, 0}, {"in two pieces", 0, 50}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      PlayedRun run("xterm-kitty", kAuto);
      run.terminal->attach(run.pc.runtime);
      run.pty.send("ab");
      const std::string answers = kKittyOk + kKittyName + "\x1b[6;20;10t" + kDa1Answer;
      std::thread terminal =
          answerLate(run.pty, {answers.substr(0, 5), answers.substr(5)}, c.lateMs, c.pieceGapMs);
      run.pause();
      run.handOver();
      terminal.join();
      EXPECT_TRUE(has(run.out, kKittyPicture));
      EXPECT_EQ(run.pty.pendingInput(), run.keysBack("ab"));
    }
  });
}

// A run that listens to its end takes out an answer that comes after DA1's, and an error's
// ending waits as the hand-over does.
TEST(UserTerminal, AnswersAfterDa1AndAnErrorsEndingAreKeptFromTheShell) {
  onControllingTerminal([&] {
    host::TerminalRequest toTheEnd = kAuto;
    toTheEnd.listenToTheEnd = true;
    {
      PlayedRun run("xterm-kitty", toTheEnd);
      run.terminal->attach(run.pc.runtime);
      run.pty.send("a\x1b[?62;c");
      ASSERT_TRUE(run.pauseUntil([&] { return run.pty.pendingInput().empty(); }));
      run.pty.send(kKittyOk + kKittyName + "b");
      pollfd in{run.pty.slave, POLLIN, 0};
      ASSERT_EQ(::poll(&in, 1, -1), 1);
      run.pause();
      run.handOver();
      EXPECT_EQ(run.pty.pendingInput(), run.keysBack("ab"));
    }
    {
      PlayedRun run("xterm-kitty", kAuto);
      run.terminal->attach(run.pc.runtime);
      run.pty.send("ab");
      std::thread terminal = answerLate(run.pty, {kKittyOk + kKittyName + kDa1Answer}, 300);
      std::string err;
      testing::internal::CaptureStderr();
      EXPECT_TRUE(run.terminal->restore(&err)) << err;
      testing::internal::GetCapturedStderr();
      terminal.join();
      EXPECT_EQ(run.pty.pendingInput(), run.keysBack("ab"));
    }
  });
}

// TERM=xterm says eight colours; the terminal's own name in its XTVERSION reply, GNU
// screen's DA2 type number or its STY decide whether bright colours are the bright codes
// (SGR 90-97, 100-107) or bold. The answer is taken up while the intro runs, with a whole
// repaint: from the last clear on, the screen is drawn one way only.
TEST(UserTerminal, ATerminalThatNamesItselfWithSixteenColoursGetsBrightCodesNotBold) {
  struct Case {
    const char* name;
    std::string reply;  // before DA1's
    bool insideScreen;  // STY is set
    bool bright;
  };
  const Case cases[] = {{"xterm", "\x1bP>|XTerm(379)\x1b\\", false, true},
                        {"tmux", "\x1bP>|tmux 3.3a\x1b\\", false, true},
                        {"GNU screen by DA2", "\x1b[>83;40900;0c", false, true},
                        {"GNU screen by STY", "", true, true},
                        {"st", "\x1bP>|st(0.9)\x1b\\", false, false},
                        {"a VT220's DA2", "\x1b[>1;10;0c", false, false},
                        {"no name", "", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onControllingTerminal([&] {
      PlayedRun run("xterm", {}, {50, 200, 2000, 1000}, c.insideScreen);
      run.terminal->attach(run.pc.runtime);
      run.pause();
      // Inside GNU screen nothing is left to ask.
      EXPECT_EQ(has(run.out, "\x1b[>0q\x1b[>c\x1b[c"), !c.insideScreen);
      if (!c.insideScreen) run.pty.send(c.reply + "\x1b[?62;22c");
      ASSERT_TRUE(run.pauseUntilRead());
      run.handOver();
      const std::set<int> params =
          testing_support::sgrParams(run.out.substr(run.out.rfind("\x1b[2J")));
      const bool brightCodes = std::any_of(params.begin(), params.end(), [](int p) {
        return (p >= 90 && p <= 97) || (p >= 100 && p <= 107);
      });
      EXPECT_EQ(brightCodes, c.bright);
      EXPECT_EQ(params.count(1) == 1, !c.bright);  // bold
    });
  }
}

// A type that answers no query is not asked.
TEST(UserTerminal, AVt52IsNotAsked) {
  onControllingTerminal([&] {
    PlayedRun run("vt52", kAuto);
    run.terminal->attach(run.pc.runtime);
    run.handOver();
    EXPECT_FALSE(has(run.out, "\x1b["));
  });
}

std::uint32_t bigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

std::vector<int> kittyImageWidths(const std::string& out) {
  std::vector<int> widths;
  for (auto at = out.find(kKittyPicture); at != std::string::npos;
       at = out.find(kKittyPicture, at + 1)) {
    const auto semicolon = out.find(';', at);
    if (semicolon == std::string::npos || semicolon + 33 > out.size()) break;
    // The first 24 bytes of the PNG: the signature, IHDR's length and name, the width.
    const auto head = testing_support::base64Decode(out.substr(semicolon + 1, 32));
    if (head.size() >= 20) widths.push_back(static_cast<int>(bigEndian(head, 16)));
  }
  return widths;
}

}  // namespace
