#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// The image as the bytes of a PNG file: a palette of only the colours used, in the order
// they first appear, the fewest bits a pixel that hold them, each row unfiltered or, where
// that compresses better, as the difference to the row above it repeats, and the image
// data as small as deflate gets (zopfli: about a second for a text screen, on threads of
// its own for enlarged pictures). Fails (a malformed image, no memory) with a message in
// `err`.
//
// With `Compression::Zlib` the image data is zlib's at its best level instead: about a tenth
// larger, in a few tens of milliseconds, for a picture that has no pause to be encoded in.
enum class Compression { Smallest, Zlib };
bool encodePng(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err,
               Compression compression = Compression::Smallest);

// The same picture in one quick try (for the terminal, where it must be ready within a
// clock tick): unfiltered rows at a quick zlib level, about half again as large, many
// times faster.
bool encodePngQuickly(const render::IndexedImage& image, std::vector<std::uint8_t>* png,
                      std::string* err);

}  // namespace picture
