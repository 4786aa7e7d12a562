#pragma once

// What the tests that run the whole intro on a pseudo-terminal share: the limit of one run,
// and the names of the helpers each of them uses, declared once for their files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/diskette.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/pty_process.h"

namespace testing_support {

// How long one run of the intro (6.4 s of pauses) may take before the test calls it hung:
// several times the run on a machine whose every core is busy. PtyProcess stretches it
// further by waitLimit's scale; a passing test never waits for it.
inline constexpr double kRunLimitSeconds = 60;

// Whether a file of that name is there.
inline bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// What the saving next program (kSavingProgram) read: waits for it to start, ends its
// reading with a line END and returns the keys it saved. A run that never hands over, or
// ends badly, fails the test.
inline std::string nextProgramReads(PtyProcess& intro, const Diskette& diskette) {
  if (!intro.runUntil([&] { return exists(diskette.path("ready")); }, kRunLimitSeconds)) {
    ADD_FAILURE() << "the next program never started: " << intro.errorOutput();
    return {};
  }
  intro.type("\nEND\n");
  const ProcessEnd end = intro.wait(kRunLimitSeconds);
  EXPECT_FALSE(end.timedOut);
  EXPECT_EQ(end.exitStatus, 0) << intro.errorOutput();
  return readFile(diskette.path("typed"));
}

}  // namespace testing_support

using testing_support::Diskette;
using testing_support::exists;
using testing_support::kIntro;
using testing_support::kRunLimitSeconds;
using testing_support::nextProgramReads;
using testing_support::ProcessEnd;
using testing_support::PtyProcess;
