#pragma once

#include "intro/intro_state.h"

namespace intro {

// Text mode again, then the three background bands, the title bar, the side rules and the
// footer with its virus-check notice; then one second's pause.
void drawTitleScreen(Intro& intro);

}  // namespace intro
