// A terminal at the edge of what one can say of itself: the largest window a pty can have
// (65535 x 65535 cells), from the start or after a resize mid-run, and a terminal that
// floods its input without end. The run hands over, and each picture is the finished
// screen, as in a run on an ordinary window.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_run.h"
#include "support/read_png.h"
#include "support/run_process.h"

namespace {

constexpr int kLargestSide = 65535;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The finished screen as a run without a terminal writes it, on a diskette of its own.
render::Image finishedScreen() {
  const Diskette diskette;
  const auto run =
      testing_support::runProcess({kIntro, "--instant", "--screenshot", "ref.png"}, diskette.dir());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return testing_support::readPng(diskette.path("ref.png")).image;
}

// How many images the GIF of a run without a terminal holds.
int gifImages(const std::string& path);
int finishedGifImages() {
  const Diskette diskette;
  const auto run =
      testing_support::runProcess({kIntro, "--instant", "--gif", "ref.gif"}, diskette.dir());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return gifImages(diskette.path("ref.gif"));
}

void expectSameImage(const render::Image& got, const render::Image& want, const char* what) {
  EXPECT_EQ(got.width, want.width) << what;
  EXPECT_EQ(got.height, want.height) << what;
  EXPECT_TRUE(got.rgb == want.rgb) << what << " is not the finished screen";
}

// How many images a GIF holds; -1 when it does not decode whole.
int gifImages(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return -1;
  const int images = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, &error);
  return images;
}

// A recording's events without their times: what is shown, in order, to the last that
// shows something.
std::vector<std::string> castEvents(const std::string& cast) {
  std::vector<std::string> events;
  std::size_t at = cast.find('\n');  // after the header
  while (at != std::string::npos && at + 1 < cast.size()) {
    const std::size_t end = cast.find('\n', at + 1);
    const std::string line = cast.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    events.push_back(line.substr(std::min(line.find(','), line.size())));
    at = end;
  }
  // An empty output at the end (the real clock's last tick) shows nothing.
  while (!events.empty() && events.back() == ", \"o\", \"\"]") events.pop_back();
  return events;
}

std::vector<std::string> finishedCastEvents() {
  const Diskette diskette;
  const auto run =
      testing_support::runProcess({kIntro, "--instant", "--record", "ref.cast"}, diskette.dir());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return castEvents(testing_support::readFile(diskette.path("ref.cast")));
}

// The largest window from the start: the run hands over with the finished screen, and the
// window's size costs the terminal no more bytes than a few per row of the border (the
// type erases in the border colour).
TEST(TerminalLimits, TheLargestWindowHandsOverWithTheFinishedScreen) {
  const Diskette diskette;
  testing_support::PtyOptions options;
  options.rows = kLargestSide;
  options.columns = kLargestSide;
  PtyProcess intro({kIntro, "--instant", "--screenshot", "shot.png"}, diskette.dir(), options);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver()) << intro.errorOutput();
  EXPECT_LT(intro.output().size(), 200u * 1024u);
  expectSameImage(testing_support::readPng(diskette.path("shot.png")).image, finishedScreen(),
                  "the screenshot");
}

// Resized to the largest window while the real clock runs: the repaint costs what the
// first paint did, and every output is the finished screen's, not an earlier one's.
TEST(TerminalLimits, AResizeToTheLargestWindowMidRunKeepsEveryOutputWhole) {
  const Diskette diskette;
  const render::Image finished = finishedScreen();
  testing_support::PtyOptions options;
  options.rows = 30;
  options.columns = 100;
  PtyProcess intro({kIntro, "--screenshot", "shot.png", "--gif", "run.gif", "--record", "run.cast"},
                   diskette.dir(), options);
  // The title screen is drawn (its bands reach the last row) before the window grows.
  ASSERT_TRUE(intro.runUntil([&] { return has(intro.output(), "\x1b[25H"); }, kRunLimitSeconds));
  intro.resize(kLargestSide, kLargestSide);
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_TRUE(diskette.handedOver()) << intro.errorOutput();
  expectSameImage(testing_support::readPng(diskette.path("shot.png")).image, finished,
                  "the screenshot");
  EXPECT_EQ(gifImages(diskette.path("run.gif")), finishedGifImages());
  // The recording holds every event of a run without a terminal, to the hand-over's.
  EXPECT_EQ(castEvents(testing_support::readFile(diskette.path("run.cast"))), finishedCastEvents());
}

// A terminal that sends NUL bytes without end while the intro runs on the real clock
// under an address-space limit: the keys past what can be given back are only counted,
// so the run hands over within the limit and the screenshot is the finished screen.
TEST(TerminalLimits, AFloodOfInputUnderAMemoryLimitKeepsTheRunWhole) {
#ifdef INTRO_TESTS_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot hold a sanitized program: its shadow memory "
                  "alone takes terabytes of address space";
#endif
  const Diskette diskette;
  const render::Image finished = finishedScreen();
  const std::string command =
      "ulimit -v " + std::to_string(300 * 1024) + " && exec " + kIntro + " --screenshot shot.png";
  PtyProcess intro({"/bin/sh", "-c", command}, diskette.dir());
  // As fast as the terminal takes it, until the next program runs.
  const std::string flood(64 * 1024, '\0');
  std::size_t sent = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!diskette.handedOver() && std::chrono::steady_clock::now() < limit) {
    sent += intro.offer(flood);
    intro.collectWritten();
  }
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  ASSERT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  EXPECT_GT(sent, 64u * 1024u * 1024u) << "the flood was not a flood";
  expectSameImage(testing_support::readPng(diskette.path("shot.png")).image, finished,
                  "the screenshot");
  EXPECT_TRUE(has(intro.errorOutput(), "bytes typed while the terminal was asked what it is"))
      << intro.errorOutput();
}

}  // namespace
