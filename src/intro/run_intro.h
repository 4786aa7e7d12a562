#pragma once

#include "intro/intro_state.h"

namespace intro {

// The whole intro: text mode, the intro text, the display probe, the title screen, the
// reveal, and the hand-over to "MAIN.GLX". Never returns: it ends by chaining, or by a
// run-time error that the caller reports.
[[noreturn]] void runIntro(Intro& intro);

}  // namespace intro
