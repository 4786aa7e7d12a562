#pragma once

#include <string>

namespace testing_support {

// The programs of this build, as the end-to-end tests start them.
inline const std::string kIntro = INTRO_BINARY_DIR "/intro";
inline const std::string kGlx = INTRO_BINARY_DIR "/glx";
inline const std::string kNextProgram = INTRO_BINARY_DIR "/examples/next_program";

}  // namespace testing_support
