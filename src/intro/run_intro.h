#pragma once

#include "console/chaining.h"
#include "intro/intro_state.h"

namespace intro {

// The whole intro: text mode, the intro text, the display probe, the title screen, the
// reveal, and the hand-over: "MAIN.GLX" loaded with the hand-over block, for the caller to
// start in the intro's place. A run-time error ends it instead, for the caller to report.
console::NextProgram runIntro(Intro& intro);

}  // namespace intro
