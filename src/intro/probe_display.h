#pragma once

#include "intro/intro_state.h"

namespace intro {

// Finds the best display mode, from 12 downwards, and its size in pixels; records them
// and the equipment byte's video bits in the hand-over block.
void probeDisplay(Intro& intro);

}  // namespace intro
