#pragma once

#include "intro/intro_state.h"

namespace intro {

// Reads "K7.ASC" into the intro text table: line k into entry k, at most 17 lines.
void loadIntroText(Intro& intro);

}  // namespace intro
