#include "host/screen_render.h"

#include <gtest/gtest.h>

#include "host/mono_palette.h"
#include "host/pc_palette.h"
#include "host/vga_font.h"

namespace {

using host::kPcPalette;
using host::Rgb;

// The colour of pixel (x, y) of a cell, worked out from the font and the palette alone.
Rgb expectedColourPixel(pc::Cell cell, int x, int y) {
  const int row = host::vgaGlyph(cell.ch)[static_cast<std::size_t>(y)];
  const bool lineDrawing = cell.ch >= 0xC0 && cell.ch <= 0xDF;
  const int column = x < 8 ? x : (lineDrawing ? 7 : -1);
  const bool lit = column >= 0 && (row & (0x80 >> column)) != 0;
  return kPcPalette[static_cast<std::size_t>(lit ? cell.attr & 0x0F : (cell.attr >> 4) & 0x07)];
}

Rgb cellPixel(const host::Image& image, int row, int col, int x, int y) {
  return image.pixel((col - 1) * 9 + x, (row - 1) * 16 + y);
}

TEST(ScreenRender, PaintsEachCellFromTheFontInPcColours) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  const pc::Cell cells[] = {
      {'A', 0x1E},   // yellow on blue
      {0xC4, 0x4F},  // line drawing: the ninth column continues the line
      {0xB1, 0x02},  // shade: the ninth column stays background
      {'B', 0x9C},   // blinking: shown in its visible phase
  };
  for (int i = 0; i < 4; ++i) video.setCell(3, 10 + i, cells[i]);

  const host::Image image = host::renderScreen(video);

  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(image.rgb.size(), 720u * 400u * 3u);
  for (int i = 0; i < 4; ++i) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(cellPixel(image, 3, 10 + i, x, y), expectedColourPixel(cells[i], x, y))
            << "cell " << i << " pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(cellPixel(image, 3, 11, 8, 7), kPcPalette[15]);  // the line reaches the next cell
  EXPECT_EQ(cellPixel(image, 3, 11, 8, 6), kPcPalette[4]);
  EXPECT_EQ(cellPixel(image, 3, 12, 7, 0), kPcPalette[2]);  // 0x55 0xAA: lit in column 8 ...
  EXPECT_EQ(cellPixel(image, 3, 12, 8, 0), kPcPalette[0]);  // ... but not carried on
  EXPECT_EQ(image.pixel(0, 0), kPcPalette[0]);              // an untouched blank cell
}

TEST(ScreenRender, ShowsOnlyTheVisiblePage) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  video.setPages(1, 0);
  video.setCell(1, 1, {0xDB, 0x0F});
  EXPECT_EQ(host::renderScreen(video).pixel(0, 0), kPcPalette[0]);
  video.setPages(1, 1);
  EXPECT_EQ(host::renderScreen(video).pixel(0, 0), kPcPalette[15]);
}

TEST(ScreenRender, MonochromeScreensUseGreenWithUnderlineReverseAndHidden) {
  pc::VideoAdapter video(pc::DisplayClass::Mda);
  video.setCell(1, 1, {' ', 0x01});   // underline, nothing else lit
  video.setCell(1, 2, {' ', 0x70});   // reverse
  video.setCell(1, 3, {0xDB, 0x00});  // hidden
  video.setCell(1, 4, {0xDB, 0x0F});  // bright

  const host::Image image = host::renderScreen(video);

  const Rgb dark = host::kMonoPalette[host::kMonoDark];
  const Rgb normal = host::kMonoPalette[host::kMonoNormal];
  const Rgb bright = host::kMonoPalette[host::kMonoBright];
  EXPECT_EQ(normal, (Rgb{0x00, 0xAA, 0x00}));
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(cellPixel(image, 1, 1, x, 15), normal) << x;
    EXPECT_EQ(cellPixel(image, 1, 1, x, 14), dark) << x;
    EXPECT_EQ(cellPixel(image, 1, 2, x, 5), normal) << x;
    EXPECT_EQ(cellPixel(image, 1, 3, x, 5), dark) << x;
  }
  EXPECT_EQ(cellPixel(image, 1, 4, 0, 0), bright);
  EXPECT_EQ(cellPixel(image, 1, 4, 8, 0), bright);  // 0xDB is a block code: no gap beside it
}

}  // namespace
