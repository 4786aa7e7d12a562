#pragma once

#include <cstdint>
#include <vector>

#include "render/pc_palette.h"

namespace render {

// A picture as palette indices, one byte a pixel, rows top to bottom.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  Rgb colourAt(int x, int y) const { return palette[at(x, y)]; }
};

// A picture as 8-bit RGB triples, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb pixel(int x, int y) const;
};

Image toRgb(const IndexedImage& image);

}  // namespace render
