#pragma once

#include "render/image.h"

namespace host {

// The image with a palette of only the colours its pixels use, each colour once, the most
// used first; the pixels show the same colours. Files of it need the fewest bits a pixel.
render::IndexedImage withUsedColoursOnly(const render::IndexedImage& image);

}  // namespace host
