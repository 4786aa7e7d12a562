#include "host/terminal/terminal_session.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/runtime.h"
#include "host/ask/terminal_type.h"
#include "host/draw/terminal_codes.h"
#include "host/posix/real_clock.h"
#include "host/posix/stop_signals.h"
#include "host/terminal/window_view.h"
#include "support/test_pc.h"
#include "support/wait_limit.h"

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

  // Everything that reached the master side by now. The session wrote it in this thread
  // before the call, and a poll of the master hands on what the kernel still holds, so
  // the short wait is only how the end of the bytes is seen, never a wait for them.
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

  ASSERT_TRUE(session.handOver(25, &err)) << err;
  EXPECT_EQ(localFlags(), original.c_lflag);
  const std::string handOver = screenBytes();
  // Nothing cleared, the cursor still hidden and, as the 25-row window has no row below the
  // screen, on its last row: nothing scrolls.
  EXPECT_EQ(handOver, "\x1b[0m\x1b[?7h\x1b[25H");

  char typed[8] = {};
  pollfd ready{slave, POLLIN, 0};
  // The keys were put back in this thread before: the limit only ends a fault's hang.
  ASSERT_GT(::poll(&ready, 1, static_cast<int>(testing_support::waitLimit(10) * 1000)), 0);
  EXPECT_EQ(std::string(typed, static_cast<std::size_t>(::read(slave, typed, sizeof typed))),
            "abc\n");
}

TEST_F(TerminalSessionTest, RestoresAfterAFatalErrorWithTheCursorShownBelowTheScreen) {
  {
    TerminalSession session(slave, slave);
    std::string err;
    ASSERT_TRUE(session.begin(&err)) << err;
    screenBytes();
    ASSERT_TRUE(session.handOver(22, &err)) << err;
    ASSERT_TRUE(session.resume(&err)) << err;  // the next program did not start
    EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
    EXPECT_EQ(screenBytes(), "\x1b[0m\x1b[?7h\x1b[23H\x1b[?25l\x1b[?7l");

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

// Each deadly signal that can be caught gives the terminal back; a fault (SIGSEGV, SIGABRT,
// ...) then ends the process by itself, any other with status 128 + its number.
TEST_F(TerminalSessionTest, DeadlySignalsRestoreTheTerminalAndEndTheWayTheSignalWould) {
  std::vector<int> faults;
  for (const host::DeadlySignal& deadly : host::deadlySignals()) {
    SCOPED_TRACE(sigdescr_np(deadly.number));
    const auto raiseIt = [&] {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      TerminalSession session(slave, slave);
      std::string err;
      if (!session.begin(&err)) ::_exit(1);
      ::raise(deadly.number);
      ::_exit(0);
    };
    if (deadly.fault) {
      faults.push_back(deadly.number);
      EXPECT_EXIT(raiseIt(), ::testing::KilledBySignal(deadly.number), "");
    } else {
      EXPECT_EXIT(raiseIt(), ::testing::ExitedWithCode(128 + deadly.number), "");
    }
    EXPECT_EQ(localFlags(), original.c_lflag);
    const std::string bytes = screenBytes();
    EXPECT_TRUE(has(bytes, "\x1b[?25l"));
    EXPECT_TRUE(bytes.ends_with("\x1b[?25h")) << testing::PrintToString(bytes);
    EXPECT_TRUE(has(bytes, "\x1b[?7h"));
  }
  EXPECT_EQ(faults, (std::vector<int>{SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP}));
}

// A type whose strings are not the ANSI ones is given back in its own on an ending signal,
// after the screen's rows were set again (as a view that changes does): a VT52 gets no CSI.
TEST_F(TerminalSessionTest, AnEndingSignalGivesATypeBackInItsOwnStrings) {
  std::string problem;
  const auto vt52 = host::lookUpTerminalType("vt52", &problem);
  ASSERT_TRUE(vt52.has_value()) << problem;
  const auto raiseIt = [&] {
    TerminalSession session(slave, slave, true, {}, host::TerminalCodes::fromType(*vt52));
    std::string err;
    if (!session.begin(&err)) ::_exit(1);
    session.setScreenRows(host::kCellScreenRows);
    ::raise(SIGTERM);
    ::_exit(0);
  };
  EXPECT_EXIT(raiseIt(), ::testing::ExitedWithCode(128 + SIGTERM), "");
  const std::string bytes = screenBytes();
  EXPECT_FALSE(has(bytes, "\x1b[")) << testing::PrintToString(bytes);
  EXPECT_TRUE(has(bytes, "\x1bY")) << testing::PrintToString(bytes);  // its own cursor move
}

// Every signal whose default action ends a process is handled, but the two that cannot be
// caught and the ones ignored while the intro runs; the real-time ones from the first the
// C library leaves to programs to the last.
TEST(DeadlySignals, ListsEverySignalThatEndsAProcessAndCanBeCaught) {
  std::set<int> listed;
  for (const host::DeadlySignal& deadly : host::deadlySignals()) {
    EXPECT_TRUE(listed.insert(deadly.number).second) << sigdescr_np(deadly.number);
  }
  std::set<int> expected{SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                         SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                         SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) expected.insert(signal);
  EXPECT_EQ(listed, expected);
}

// A continue (SIGCONT) after any stop: the shell may have changed the settings meanwhile, so
// the session takes the terminal again and asks for one whole repaint.
TEST_F(TerminalSessionTest, ContinueTakesTheTerminalAgainAndAsksForARepaintOnce) {
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  screenBytes();
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &original), 0);  // as a shell leaves them
  EXPECT_FALSE(session.nextEvent());
  ::raise(SIGCONT);
  EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
  EXPECT_EQ(screenBytes(), "\x1b[?25l\x1b[?7l");
  const auto repaint = session.nextEvent();
  ASSERT_TRUE(repaint);
  EXPECT_EQ(repaint->kind, console::ViewEvent::Kind::Repaint);
  EXPECT_FALSE(session.nextEvent());
}

// A type that cannot address the cursor: the keys are still kept from echoing, but not one
// byte reaches the terminal, at any way in or out.
TEST_F(TerminalSessionTest, ATerminalThatIsNotDrawnOnGetsNoBytesButItsSettingsStillChange) {
  {
    TerminalSession session(slave, slave, false);
    std::string err;
    ASSERT_TRUE(session.begin(&err)) << err;
    EXPECT_EQ(localFlags() & (ECHO | ICANON), 0u);
    ASSERT_TRUE(session.handOver(25, &err)) << err;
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
  ASSERT_TRUE(session.handOver(2, &err)) << err;
  EXPECT_EQ(screenBytes(), "\x1b[0m\x0f\x1b[?7h\x1b[3H");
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

using console::ViewEvent;

bool isResize(const std::optional<ViewEvent>& event, int rows, int columns) {
  return event && event->kind == ViewEvent::Kind::Resized && event->rows == rows &&
         event->columns == columns;
}

// The first event the session gives, waited for while the resize stands its 50 ms: a state,
// with a limit far above it for a busy machine.
std::optional<ViewEvent> waitForEvent(TerminalSession& session) {
  std::optional<ViewEvent> event;
  testing_support::waitUntil([&] { return (event = session.nextEvent()).has_value(); }, 30,
                             std::chrono::milliseconds(1));
  return event;
}

// A window resize and a continue wait as view events until they are taken, each once; a
// resize taken with a continue waiting repaints all of the window anyway, so it takes both.
TEST_F(TerminalSessionTest, ResizesAndContinuesAreQueuedAsViewEvents) {
  setWindow(10, 40);
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  EXPECT_FALSE(session.nextEvent());
  setWindow(12, 50);
  ::raise(SIGWINCH);
  EXPECT_TRUE(isResize(waitForEvent(session), 12, 50));
  EXPECT_FALSE(session.nextEvent());
  ::raise(SIGCONT);
  const auto repaint = session.nextEvent();
  ASSERT_TRUE(repaint);
  EXPECT_EQ(repaint->kind, ViewEvent::Kind::Repaint);
  EXPECT_FALSE(session.nextEvent());
  ::raise(SIGCONT);
  setWindow(14, 60);
  ::raise(SIGWINCH);
  session.settleResizes();
  EXPECT_TRUE(isResize(session.nextEvent(), 14, 60));
  EXPECT_FALSE(session.nextEvent());
}

// A window dragged sends resizes faster than a repaint could follow, and the run takes its
// events between them: the storm is one event, for the size the window was left at.
TEST_F(TerminalSessionTest, AStormOfResizesIsOneEventForTheLastSize) {
  setWindow(10, 40);
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  constexpr int kResizes = 300;
  int events = 0;
  for (int i = 1; i <= kResizes; ++i) {
    setWindow(10 + i % 20, 40 + i % 30);
    ::raise(SIGWINCH);
    while (session.nextEvent()) ++events;
  }
  EXPECT_TRUE(isResize(waitForEvent(session), 10 + kResizes % 20, 40 + kResizes % 30));
  EXPECT_FALSE(session.nextEvent());
  // A machine that stops this loop for 50 ms somewhere gives an event more; not one a
  // resize.
  EXPECT_LT(events, kResizes / 10);
}

// Notes when the run's view events come, on the program's clock, and whether a pause has
// begun.
class EventTimes : public console::RunObserver {
 public:
  explicit EventTimes(pc::TickClock& clock) : clock_(clock) {}
  void pauseBegins(const pc::VideoAdapter&, int) override { paused = true; }
  void viewEvent(const pc::VideoAdapter&, const ViewEvent&) override {
    ticks.push_back(clock_.tickCount());
  }

  std::atomic<bool> paused = false;
  std::vector<std::uint32_t> ticks;

 private:
  pc::TickClock& clock_;
};

// The intro on the real clock with the window's view attached: a resize in the middle of
// a pause is repainted at the new size once it has stood, while the pause goes on; one
// that has stood during a console call is repainted when the call ends.
TEST_F(TerminalSessionTest, AResizeIsRepaintedDuringAPauseAndAtTheEndOfAConsoleCall) {
  setWindow(10, 40);
  TerminalSession session(slave, slave);
  std::string err;
  ASSERT_TRUE(session.begin(&err)) << err;
  host::RealClock clock;
  pc::MemoryDisk disk;
  testing_support::RecordingLoader loader;
  pc::Machine machine(pc::DisplayClass::Vga, clock, disk, loader);
  console::Runtime runtime(machine);
  host::WindowView view(session.output(),
                        host::TerminalLook{.styles = {.depth = host::ColourDepth::Colours16}}, 10,
                        40);
  EventTimes times(clock);
  runtime.attach(&view);
  runtime.attach(&times);
  runtime.takeEventsFrom(&session);
  view.paintAll(machine.video);
  EXPECT_FALSE(has(screenBytes(), "\x1b[11H"));

  constexpr double kPauseSeconds = 1;
  // The resize comes once the pause has begun, looked for every millisecond so that it
  // lands well inside the pause; a pause that never begins ends the wait at its limit.
  std::atomic<bool> pauseSeen = false;
  std::thread resizer([&, main = ::pthread_self()] {
    pauseSeen = testing_support::waitUntil([&] { return times.paused.load(); }, 30,
                                           std::chrono::milliseconds(1));
    if (!pauseSeen) return;
    setWindow(12, 50);
    ::pthread_kill(main, SIGWINCH);
  });
  const std::uint32_t pauseStart = clock.tickCount();
  runtime.console.pauseSeconds(kPauseSeconds);
  resizer.join();
  ASSERT_TRUE(pauseSeen) << "the runtime told its observers of no pause";
  ASSERT_EQ(times.ticks.size(), 1u);
  EXPECT_LT(times.ticks[0] - pauseStart,
            static_cast<std::uint32_t>(kPauseSeconds * pc::kTicksPerSecond));
  EXPECT_TRUE(has(screenBytes(), "\x1b[12H"));

  setWindow(14, 50);
  ::raise(SIGWINCH);
  session.settleResizes();
  runtime.console.printText("x", false);
  EXPECT_EQ(times.ticks.size(), 2u);
  EXPECT_TRUE(has(screenBytes(), "\x1b[14H"));
  EXPECT_FALSE(session.nextEvent());
}

struct NoteCase {
  host::WindowSize window;
  std::string note;
};

// What a window smaller than the 80 x 25 screen did not show, in one line.
TEST(UnshownPartNote, NamesTheRowsAndColumnsTheWindowDidNotShowAndHowToSeeThem) {
  const std::string advice =
      " screen: enlarge it, or see all of it with --record or --screenshot\n";
  const std::vector<NoteCase> cases{
      {{24, 80}, "intro: the 80 x 24 window did not show row 25 of the 80 x 25" + advice},
      {{20, 60},
       "intro: the 60 x 20 window did not show rows 21-25 and columns 61-80 of the 80 x 25" +
           advice},
      {{25, 79}, "intro: the 79 x 25 window did not show column 80 of the 80 x 25" + advice},
      {{25, 80}, ""},
      {{30, 100}, ""},
  };
  for (const NoteCase& c : cases) {
    EXPECT_EQ(host::unshownPartNote(c.window, {25, 80}), c.note)
        << c.window.columns << " x " << c.window.rows;
  }
}

}  // namespace
