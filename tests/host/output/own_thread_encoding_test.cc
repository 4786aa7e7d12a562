// Pictures encoded in the pauses by the program's own thread, where no other can be
// started: a process limit of none (RLIMIT_NPROC 0) for an ordinary user.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "host/output/pause_encoder.h"
#include "host/posix/real_clock.h"
#include "host/record/gif_recorder.h"
#include "host/record/screenshot_writer.h"
#include "pc/video_adapter.h"
#include "support/temp_output.h"

namespace {

constexpr int kPassed = 0;
constexpr int kCannotLimit = 10;  // the limit did not hold: the case cannot be made here

// Runs `check` in a child process of its own as an ordinary user (nobody, when this is
// root) under a process limit of none; its exit status is the verdict, a step that failed
// its number.
int underNoProcessLimit(int (*check)()) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kCannotLimit);
    }
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(kCannotLimit);
    try {
      std::thread([] {}).join();
      ::_exit(kCannotLimit);  // a thread was started all the same
    } catch (const std::system_error&) {
    }
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The encoder has no thread, and a job handed to it is done while the real clock waits for
// its next tick: by the time the wait returns.
int jobRunsInTheClocksWait() {
  host::PauseEncoder encoder;
  if (encoder.hasThread()) return 1;
  bool done = false;
  encoder.submit([&done] { done = true; });
  if (done) return 2;  // not at once: in the pause
  host::RealClock clock;
  clock.waitForNextTick();
  return done ? kPassed : 3;
}

// A screenshot and a GIF of a screen that stands for a long pause are encoded in that
// pause, on the program's own thread, and written from it at the end.
int picturesOfALongPauseAreEncodedInIt() {
  testing_support::TempOutput shotFile("shot.png"), gifFile("run.gif");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::ScreenshotWriter shot(shotFile.file(), {}, true);
  host::GifRecorder gif(gifFile.file(), {}, true);
  video.setCell(1, 1, {0xDB, 0x0C});
  shot.callEnded(video);
  shot.pauseBegins(video, host::kTicksWorthEncodingOnOwnThread);
  gif.pauseBegins(video, host::kTicksWorthEncodingOnOwnThread);
  host::RealClock clock;
  clock.waitForNextTick();
  if (!shot.finish(video, nullptr) || !gif.finish(video, nullptr)) return 1;
  if (!shot.usedPauseEncoding()) return 2;
  if (!gif.usedPauseEncoding()) return 3;
  return kPassed;
}

TEST(OwnThreadEncoding, WithoutThreadsAJobIsDoneInTheClocksWait) {
  const int verdict = underNoProcessLimit(jobRunsInTheClocksWait);
  if (verdict == kCannotLimit) GTEST_SKIP() << "a process limit of none does not hold here";
  EXPECT_EQ(verdict, kPassed);
}

TEST(OwnThreadEncoding, WithoutThreadsThePicturesOfALongPauseAreEncodedInIt) {
  const int verdict = underNoProcessLimit(picturesOfALongPauseAreEncodedInIt);
  if (verdict == kCannotLimit) GTEST_SKIP() << "a process limit of none does not hold here";
  EXPECT_EQ(verdict, kPassed);
}

}  // namespace
