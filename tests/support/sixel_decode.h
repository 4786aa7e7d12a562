#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/pc_palette.h"

namespace testing_support {

// A sixel picture read back the way a VT340-style terminal reads one: colour registers
// given in RGB percent, sixel data, repeats, carriage returns and line feeds.
struct SixelPicture {
  int width = 0;
  int height = 0;                   // rows holding any pixel that was drawn
  std::vector<render::Rgb> pixels;  // row by row; unset pixels are left as `unset`
  std::vector<bool> set;
  // Each register defined, in percent as written.
  struct Register {
    int number;
    int r, g, b;
  };
  std::vector<Register> registers;
  std::string error;  // what could not be read; empty: all of it
  render::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool isSet(int x, int y) const { return set[static_cast<std::size_t>(y * width + x)]; }
};

// Reads one DCS ... q ... ST sixel sequence at the start of `bytes`.
SixelPicture decodeSixel(std::string_view bytes);

// A percent as the terminal turns it into an 8-bit channel.
int percentToChannel(int percent);

}  // namespace testing_support
