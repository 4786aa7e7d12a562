#pragma once

#include <string>

#include "render/image.h"

namespace host {

// Rows `top` to `bottom` (not included) of the image as one sixel picture, in the image's
// own palette: each colour register is the PC colour in whole percent (within 1 % a
// channel), no colour is approximated and no pixel dithered. Its raster attributes give
// the rows' exact size, so a terminal paints nothing below them. libsixel encodes it.
// Fails with a message in `err`.
bool encodeSixel(const render::IndexedImage& image, int top, int bottom, std::string* sixel,
                 std::string* err);

}  // namespace host
