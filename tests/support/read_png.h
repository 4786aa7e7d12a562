#pragma once

#include <string>
#include <vector>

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
// The same for a PNG held in memory; `name` says which in a failure.
ReadPng readPngBytes(const std::vector<unsigned char>& bytes, const std::string& name = "PNG");

}  // namespace testing_support
