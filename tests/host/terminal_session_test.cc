#include "host/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/real_clock.h"
#include "host/resize_follower.h"
#include "host/terminal_view.h"

namespace {

using host::TerminalSession;

bool has(const std::string& bytes, const std::string& part) {
  return bytes.find(part) != std::string::npos;
}

// A pseudo terminal standing in for the user's: the session works on the slave side, the
// test reads what reached the screen from the master side.
class TerminalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::tcgetattr(slave, &original), 0);
    ASSERT_EQ(original.c_lflag & (ECHO | ICANON), static_cast<tcflag_t>(ECHO | ICANON));
  }
  void TearDown() override {
    ::close(master);
    ::close(slave);
  }

  // Everything that reached the master side by now.
  std::string screenBytes() {
    std::string bytes;
    pollfd ready{master, POLLIN, 0};
    char buffer[4096];
    while (::poll(&ready, 1, 100) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  tcflag_t localFlags() {
    termios now{};
    ::tcgetattr(slave, &now);
    return now.c_lflag;
  }

  void setWindow(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master, TIOCSWINSZ, &size);
  }

  int master = -1;
  int slave = -1;
  termios original{};
};

TEST_F(TerminalSessionTest, RunsWithoutEchoAndHandsOverWithTypedKeysStillQueued) {
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
  const std::string start = screenBytes();
  EXPECT_TRUE(has(start, "\x1b[?25l"));
  EXPECT_TRUE(has(start, "\x1b[?7l"));

  ASSERT_EQ(::write(master, "abc\n", 4), 4);  // keys typed during the intro
  EXPECT_EQ(screenBytes(), "");               // not echoed

  ASSERT_TRUE(session.handOver(20, 1, &err)) << err;
  EXPECT_EQ(localFlags(), original.c_lflag);
  const std::string handOver = screenBytes();
  EXPECT_EQ(handOver, "\x1b[0m\x1b[?7h\x1b[20H");  // nothing cleared, cursor stays hidden

  char typed[8] = {};
  pollfd ready{slave, POLLIN, 0};
  ASSERT_GT(::poll(&ready, 1, 1000), 0);
  EXPECT_EQ(std::string(typed, static_cast<std::size_t>(::read(slave, typed, sizeof typed))),
            "abc\n");
}

TEST_F(TerminalSessionTest, RestoresAfterAFatalErrorWithTheCursorShownBelowTheScreen) {
  {
    TerminalSession session(slave, slave);
    std::string err;
    ASSERT_TRUE(session.begin(&err)) << err;
    screenBytes();
    ASSERT_TRUE(session.handOver(20, 3, &err)) << err;
    ASSERT_TRUE(session.resume(&err)) << err;  // the next program did not start
    EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
    EXPECT_EQ(screenBytes(), "\x1b[0m\x1b[?7h\x1b[20;3H\x1b[?25l\x1b[?7l");

    ASSERT_TRUE(session.restore(&err)) << err;
    EXPECT_EQ(localFlags(), original.c_lflag);
    const std::string restore = screenBytes();
    EXPECT_TRUE(has(restore, "\x1b[0m"));
    EXPECT_TRUE(has(restore, "\x1b[?7h"));
    EXPECT_TRUE(has(restore, "\x1b[?25h"));
    EXPECT_TRUE(has(restore, "\x1b[25H"));
  }
  EXPECT_EQ(screenBytes(), "");  // the destructor has nothing left to do
}

TEST_F(TerminalSessionTest, DestructionGivesTheTerminalBack) {
  {
    TerminalSession session(slave, slave);
    std::string err;
    ASSERT_TRUE(session.begin(&err)) << err;
  }
  EXPECT_EQ(localFlags(), original.c_lflag);
  EXPECT_TRUE(has(screenBytes(), "\x1b[?25h"));
}

TEST_F(TerminalSessionTest, EndingSignalsRestoreTheTerminalAndExitWith128PlusTheSignal) {
  for (const int signal : host::kEndingSignals) {
    SCOPED_TRACE(sigabbrev_np(signal));
    EXPECT_EXIT(
        {
          TerminalSession session(slave, slave);
          std::string err;
          if (!session.begin(&err)) ::_exit(1);
          ::raise(signal);
          ::_exit(0);
        },
        ::testing::ExitedWithCode(128 + signal), "");
    EXPECT_EQ(localFlags(), original.c_lflag);
    const std::string bytes = screenBytes();
    EXPECT_TRUE(has(bytes, "\x1b[?25l"));
    EXPECT_TRUE(has(bytes, "\x1b[?25h"));
    EXPECT_TRUE(has(bytes, "\x1b[?7h"));
  }
}

// A continue (SIGCONT) after any stop: the shell may have changed the settings meanwhile, so
// the session takes the terminal again and asks for one whole repaint.
TEST_F(TerminalSessionTest, ContinueTakesTheTerminalAgainAndAsksForARepaintOnce) {
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  screenBytes();
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &original), 0);  // as a shell leaves them
  EXPECT_FALSE(session.takeRepaint());
  ::raise(SIGCONT);
  EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
  EXPECT_EQ(screenBytes(), "\x1b[?25l\x1b[?7l");
  EXPECT_TRUE(session.takeRepaint());
  EXPECT_FALSE(session.takeRepaint());
}

// A type that cannot address the cursor: the keys are still kept from echoing, but not one
// byte reaches the terminal, at any way in or out.
TEST_F(TerminalSessionTest, ATerminalThatIsNotDrawnOnGetsNoBytesButItsSettingsStillChange) {
  {
    TerminalSession session(slave, slave, false);
    std::string err;
    ASSERT_TRUE(session.begin(&err)) << err;
    EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
    ASSERT_TRUE(session.handOver(1, 1, &err)) << err;
    EXPECT_EQ(localFlags(), original.c_lflag);
    ASSERT_TRUE(session.resume(&err)) << err;
  }
  EXPECT_EQ(localFlags(), original.c_lflag);
  EXPECT_EQ(screenBytes(), "");
}

TEST_F(TerminalSessionTest, EveryWayOutLeavesTheLineDrawingSet) {
  TerminalSession session(slave, slave, true, "\x0f");
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  screenBytes();
  ASSERT_TRUE(session.handOver(2, 1, &err)) << err;
  EXPECT_EQ(screenBytes(), "\x1b[0m\x0f\x1b[?7h\x1b[2H");
  ASSERT_TRUE(session.resume(&err)) << err;
  screenBytes();
  ASSERT_TRUE(session.restore(&err)) << err;
  EXPECT_TRUE(screenBytes().starts_with("\x1b[0m\x0f"));
}

TEST(TerminalSession, ADescriptorThatIsNoTerminalIsRefusedWithTheReason) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  {
    TerminalSession session(pipeEnds[0], pipeEnds[1]);
    std::string err;
    EXPECT_FALSE(session.begin(&err));
    EXPECT_TRUE(err.starts_with("cannot read the terminal's settings: ")) << err;
  }
  ::close(pipeEnds[1]);
  char byte = 0;
  EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);  // nothing was written, not even on the way out
  ::close(pipeEnds[0]);
}

TEST_F(TerminalSessionTest, ResizeRepaintsAtOnceDuringAPauseAndAtTheEndOfAConsoleCall) {
  setWindow(10, 40);
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  const host::WindowSize size = session.windowSize();
  ASSERT_EQ(size.rows, 10);
  ASSERT_EQ(size.columns, 40);
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::TerminalView view(session.output(),
                          host::TerminalLook{.styles = {.depth = host::ColourDepth::Colours16}},
                          size.rows, size.columns);
  host::RepaintableCells cells(view);
  host::ResizeFollower follower(session, cells);
  video.addObserver(&view);
  view.paintAll(video);
  EXPECT_FALSE(has(screenBytes(), "\x1b[11H"));

  // A resize while the clock sleeps: the signal wakes it, the view repaints, it sleeps on.
  setWindow(12, 50);
  host::RealClock clock;
  bool woken = false;
  clock.setWakeHook([&] {
    woken = true;
    follower.check(video);
  });
  std::thread resizer([main = ::pthread_self()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::pthread_kill(main, SIGWINCH);
  });
  for (int tick = 0; tick < 20 && !woken; ++tick) clock.waitForNextTick();
  resizer.join();
  EXPECT_TRUE(woken);
  EXPECT_TRUE(has(screenBytes(), "\x1b[12H"));

  setWindow(14, 50);
  ::raise(SIGWINCH);
  follower.callEnded(video);  // a console call ends: the follower first, then the view
  view.callEnded(video);
  EXPECT_TRUE(has(screenBytes(), "\x1b[14H"));
  EXPECT_FALSE(session.takeResize());
}

}  // namespace
