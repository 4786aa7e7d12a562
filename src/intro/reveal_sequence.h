#pragma once

#include "intro/intro_state.h"

namespace intro {

// The first panel, its shade fill from the middle outwards, the intro text revealed in
// pairs towards the middle, the maker's notice line, and the copy-warning panel.
void runReveal(Intro& intro);

}  // namespace intro
