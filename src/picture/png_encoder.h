#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// How hard the image data is compressed: as small as deflate gets (zopfli; about a second
// for a text screen, on threads of its own for enlarged pictures), or with zlib's
// strongest level (some ten milliseconds, a tenth or so larger), for pictures made while
// the intro plays.
enum class PngCompression { Smallest, Fast };

// The image as the bytes of a PNG file: a palette of only the colours used, in the order
// they first appear, the fewest bits a pixel that hold them, each row unfiltered or, where
// that compresses better, as the difference to the row above it repeats. Fails (a
// malformed image, no memory) with a message in `err`.
bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err,
               PngCompression compression = PngCompression::Smallest);

}  // namespace picture
