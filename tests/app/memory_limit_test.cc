// The real-clock intro under an address-space limit, on a pty, with every picture enlarged
// four times and stretched: whatever the limit leaves room for, the run hands over with
// status 0 and the terminal as a hand-over leaves it, and each picture is whole or absent
// and named.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <string>

#include "support/diskette.h"
#include "support/programs.h"
#include "support/pty_run.h"
#include "support/read_png.h"
#include "support/read_webp.h"

namespace {

constexpr const char* kNextProgram =
    "#!/bin/sh\necho the next program runs\n: > handed-over\nexit 0\n";

bool gifDecodes(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  const bool whole = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  DGifCloseFile(gif, &error);
  return whole;
}

enum class Kind { Png, Gif, Webp };

// A picture is written whole, or not at all and reported on standard error.
void expectWholeOrReported(const Diskette& diskette, const std::string& name, Kind kind,
                           const std::string& errors) {
  if (!std::filesystem::exists(diskette.path(name))) {
    EXPECT_NE(errors.find("intro: " + name + ": not written: out of memory"), std::string::npos)
        << errors;
    return;
  }
  switch (kind) {
    case Kind::Png:
      EXPECT_EQ(testing_support::readPng(diskette.path(name)).image.width, 2880) << name;
      break;
    case Kind::Gif:
      EXPECT_TRUE(gifDecodes(diskette.path(name))) << name;
      break;
    case Kind::Webp:
      EXPECT_EQ(testing_support::readWebp(diskette.path(name)).frames.size(), 13u) << name;
      break;
  }
}

class MemoryLimit : public testing::TestWithParam<int> {};

TEST_P(MemoryLimit, HandsOverWithEveryPictureWholeOrReported) {
#ifdef INTRO_TESTS_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot hold a sanitized program: its shadow memory "
                  "alone takes terabytes of address space";
#endif
  const Diskette diskette(kNextProgram);
  const std::string command =
      "ulimit -v " + std::to_string(GetParam() * 1024) + " && exec " + kIntro +
      " --screenshot shot.png --gif run.gif --webp run.webp --aspect --scale 4";
  PtyProcess intro({"/bin/sh", "-c", command}, diskette.dir());
  const auto end = intro.wait(kRunLimitSeconds);
  const std::string errors = intro.errorOutput();
  ASSERT_EQ(end.exitStatus, 0) << errors;
  EXPECT_TRUE(diskette.handedOver()) << errors;
  // The terminal as every hand-over leaves it: its settings given back, colours reset and
  // autowrap on, then the next program's line.
  const tcflag_t modes = ECHO | ICANON;
  EXPECT_EQ(intro.settings().c_lflag & modes, modes);
  const std::string& out = intro.output();
  const auto givenBack = out.rfind("\x1b[m\x1b[?7h");
  ASSERT_NE(givenBack, std::string::npos);
  EXPECT_NE(out.find("the next program runs", givenBack), std::string::npos);
  expectWholeOrReported(diskette, "shot.png", Kind::Png, errors);
  expectWholeOrReported(diskette, "run.gif", Kind::Gif, errors);
  expectWholeOrReported(diskette, "run.webp", Kind::Webp, errors);
  // Nothing partial left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(diskette.dir())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Megabytes, MemoryLimit, testing::Values(40, 60, 100, 200),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "MB";
                         });

}  // namespace
