#pragma once

#include <string>
#include <vector>

#include "intro/reading_copy.h"

namespace web {

// The words of the screens passed to a reading copy, for a reader who cannot see the
// canvas, in UTF-8: one line a row of text in reading order (the title bar, the intro
// text's lines whole, the maker's notice, the copy warning, the footer), runs of blanks
// as one space.
std::vector<std::string> screenWords(const intro::ReadingCopy& copy);

}  // namespace web
