#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace testing_support {

// An animated WebP read back with libwebp's own animation decoder: its canvas size, loop
// count, and each frame as the canvas shows it (RGB) with the moment it ends, in
// milliseconds from the start; fails the test when it cannot.
struct ReadWebp {
  int width = 0;
  int height = 0;
  int loopCount = -1;
  std::vector<render::Image> frames;
  std::vector<int> endsMs;
  bool opaque = true;  // every pixel of every frame has alpha 255
};
ReadWebp readWebp(const std::string& path);
ReadWebp readWebpBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "WebP");

}  // namespace testing_support
