#pragma once

// What the tests that run the whole intro on a pseudo-terminal share: the limit of one run,
// and the names of the helpers each of them uses, declared once for their files.

#include "support/diskette.h"
#include "support/programs.h"
#include "support/pty_process.h"

namespace testing_support {

// How long one run of the intro (6.4 s of pauses) may take before the test calls it hung:
// several times the run on a machine whose every core is busy. PtyProcess stretches it
// further by waitLimit's scale; a passing test never waits for it.
inline constexpr double kRunLimitSeconds = 60;

}  // namespace testing_support

using testing_support::Diskette;
using testing_support::kIntro;
using testing_support::kRunLimitSeconds;
using testing_support::ProcessEnd;
using testing_support::PtyProcess;
