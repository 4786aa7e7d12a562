#pragma once

#include <cstdint>
#include <vector>

#include "host/pc_palette.h"
#include "pc/display_class.h"
#include "pc/video_adapter.h"

namespace host {

// A picture of the text screen has 9 x 16 pixels a cell, as the VGA shows text.
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kScreenWidth = pc::kColumns * kCellWidth;  // 720
inline constexpr int kScreenHeight = pc::kRows * kCellHeight;   // 400

// What a picture is made from: the cells being shown and whether the monitor is monochrome.
struct ScreenFrame {
  bool monochrome = false;
  pc::VideoAdapter::Page cells{};
  bool operator==(const ScreenFrame&) const = default;
};

ScreenFrame captureFrame(const pc::VideoAdapter& video);

// A picture as palette indices, one byte a pixel, rows top to bottom.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;
};

// A picture as 8-bit RGB triples, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb pixel(int x, int y) const;
};

// The palette of pictures: the 16 PC colours, or the three monochrome levels.
std::vector<Rgb> screenPalette(bool monochrome);

// Paints the frame at 720 x 400: each cell's glyph in its 8 font columns, and a ninth
// column that repeats the eighth for the line-drawing codes 0xC0-0xDF (so their lines
// join up) and is background for every other code.
IndexedImage rasterizeFrame(const ScreenFrame& frame);

Image toRgb(const IndexedImage& image);

// The visible page of the adapter as it looks on the monitor.
Image renderScreen(const pc::VideoAdapter& video);

}  // namespace host
