#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace picture {

// A palette PNG before its image data is compressed: the image as the file stores it (only
// the colours used, in the order they first appear), its bits a pixel, and its rows, each
// after its filter byte (0: none) with the pixels packed from the high bits. For a
// compressor outside this program (the browser's) to deflate.
struct PngImageData {
  render::IndexedImage image;
  int bits = 0;
  std::vector<std::uint8_t> rows;
};

// The parts of the PNG of `image`. Fails (a malformed image) with a message in `err`.
bool pngImageDataOf(const render::IndexedImage& image, PngImageData* out, std::string* err);

// The PNG file of `data` whose image data is `zlib`, a zlib stream of data.rows.
std::vector<std::uint8_t> pngFileWith(const PngImageData& data,
                                      const std::vector<std::uint8_t>& zlib);

}  // namespace picture
