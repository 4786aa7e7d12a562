#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/image.h"

namespace picture {

// The fewest bits a pixel index of PNG's (1, 2, 4 or 8) that tell `colours` colours apart.
int paletteBitDepth(std::size_t colours);

// The bytes of a palette PNG file of `image`'s size and palette (in stored order), its
// pixel indices `bitDepth` bits each (1, 2, 4 or 8) and its image data `imageData` (a zlib
// stream of the filtered rows): the signature, then the header (not interlaced, the
// standard filters), palette, image data and end chunks, each with its length and CRC-32. The
// image's pixels are not read; the caller has checked the image against PNG's limits.
std::vector<std::uint8_t> palettePngFile(const render::IndexedImage& image, int bitDepth,
                                         const std::vector<std::uint8_t>& imageData);

}  // namespace picture
