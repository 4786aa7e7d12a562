#pragma once

#include <string>

#include "host/screen_render.h"

namespace testing_support {

// Reads a PNG file back as 8-bit RGB with libpng; fails the test when it cannot, and
// reports whether the file itself was stored as 8-bit RGB.
struct ReadPng {
  host::Image image;
  bool storedAsRgb8 = false;
};
ReadPng readPng(const std::string& path);

}  // namespace testing_support
