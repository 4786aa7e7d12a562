#pragma once

#include <string>

#include "pc/video_adapter.h"

namespace testing_support {

// The visible screen as a person reads it: 25 lines of glyphs (code page 437 in UTF-8),
// a blank line, then 25 lines of 80 attribute bytes in hex.
std::string dumpScreen(const pc::VideoAdapter& video);

// Compares `actual` with tests/golden/<name>.txt; with UPDATE_GOLDEN=1 in the environment
// it writes the file instead. Returns a failure message, empty when they match.
std::string compareGolden(const std::string& name, const std::string& actual);

}  // namespace testing_support
