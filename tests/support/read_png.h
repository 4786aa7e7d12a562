#pragma once

#include <string>

#include "render/image.h"

namespace testing_support {

// Reads a PNG file back as 8-bit RGB with libpng; fails the test when it cannot, and
// reports how the file itself stores its pixels (from its header).
struct ReadPng {
  render::Image image;
  int bitDepth = 0;
  int colourType = -1;  // 3: palette indices
  int paletteSize = 0;
};
ReadPng readPng(const std::string& path);

}  // namespace testing_support
