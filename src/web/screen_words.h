#pragma once

#include <string>
#include <vector>

#include "pc/video_adapter.h"

namespace web {

// The words a screen of the intro shows, for a reader who cannot see the canvas: one line a
// row of text, in the order a sighted reader takes them in: the title bar, the intro text's
// rows, the maker's notice, the copy warning's panel, the footer. Frames, rules, shades and
// blocks are left out, runs of blanks become one space, empty rows are dropped. Where the
// warning panel stands over the text rows, a row's parts left and right of it are one line
// and the panel's own rows come after the notice.
std::vector<std::string> screenWords(const pc::VideoAdapter::Page& cells);

}  // namespace web
