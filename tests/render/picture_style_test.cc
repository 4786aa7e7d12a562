/*
 * Follows a picture's size and pixels from text cells to the finished image. A VideoAdapter is
 * filled, captured as a frame, then either rasterized at its native size or passed to drawPicture,
 * which also applies aspect and scale. The sizes that pictureSize predicts must equal those of the
 * images drawn. The row mapping, stretching and scaling steps are also tested alone on small
 * inputs, where each result can be worked out by hand.
 */
#include "render/picture_style.h"

#include <gtest/gtest.h>

#include <string>

#include "render/rasterizer.h"
#include "render/text_geometry.h"

namespace {

using render::PictureSize;
using render::PictureStyle;

// The table every picture follows: cell, picture size, font and ninth column of each class.
TEST(TextGeometry, EachClassDrawsTextInItsOwnCellsAndFont) {
  struct Case {
    pc::DisplayClass cls;
    int cellWidth, cellHeight;
    render::RomFont font;
    PictureSize picture;
  };
  // Picture sizes are 80 by 25 cells, so VGA gives 80 * 9 = 720 by 25 * 16 = 400. The font does
  // not settle the cell width: EgaColour and EgaMono share Ega8x14 but have cells 8 and 9 pixels
  // wide.
  const Case cases[] = {
      {pc::DisplayClass::Vga, 9, 16, render::RomFont::Vga9x16, {720, 400}},
      {pc::DisplayClass::Mcga, 8, 16, render::RomFont::Vga8x16, {640, 400}},
      {pc::DisplayClass::EgaColour, 8, 14, render::RomFont::Ega8x14, {640, 350}},
      {pc::DisplayClass::EgaMono, 9, 14, render::RomFont::Ega8x14, {720, 350}},
      {pc::DisplayClass::Cga, 8, 8, render::RomFont::Cga8x8, {640, 200}},
      {pc::DisplayClass::Hercules, 9, 14, render::RomFont::Mda9x14, {720, 350}},
      {pc::DisplayClass::Mda, 9, 14, render::RomFont::Mda9x14, {720, 350}},
  };
  for (const Case& c : cases) {
    const auto& g = render::textGeometry(c.cls);
    const auto name = pc::className(c.cls);
    EXPECT_EQ(g.cellWidth, c.cellWidth) << name;
    EXPECT_EQ(g.cellHeight, c.cellHeight) << name;
    EXPECT_EQ(g.font, c.font) << name;
    EXPECT_EQ(g.hasNinthColumn(), c.cellWidth == 9) << name;
    EXPECT_EQ((PictureSize{g.pictureWidth(), g.pictureHeight()}), c.picture) << name;
    // An empty style has to mean no aspect correction and a scale of 1, or this would differ from
    // the native size.
    EXPECT_EQ(render::pictureSize(c.cls, {}), c.picture) << name;
    pc::VideoAdapter video(c.cls);
    const auto image = render::rasterizeFrame(render::captureFrame(video));
    EXPECT_EQ((PictureSize{image.width, image.height}), c.picture) << name;
  }
}

// One row of a cell on the VGA's nine-pixel cells, written out: the ninth column goes on
// with the box-drawing and block characters of codes 0xC0-0xDF and stays dark for all
// others, even those whose eighth column is lit (the shades, the nine-dot M).
TEST(TextGeometry, OnlyTheLineDrawingCodesReachTheNinthColumn) {
  struct Case {
    std::uint8_t code;
    const char* character;
    bool extends;
    int row;
    const char* pixels;
  };
  const Case cases[] = {
      {0xB1, "\u2592", false, 0, ".#.#.#.#."}, {0xB2, "\u2593", false, 1, ".###.###."},
      {0xBF, "\u2510", false, 7, "#####...."}, {0xC0, "\u2514", true, 7, "...######"},
      {0xC4, "\u2500", true, 7, "#########"},  {0xDF, "\u2580", true, 0, "#########"},
      {0xE0, "\u03B1", false, 6, "##..##..."}, {'M', "M", false, 2, "##....##."},
  };
  for (const Case& c : cases) {
    // This check carries the range's edges for 0xBF and 0xE0: their eighth column is dark in the
    // chosen row, so wrongly repeating it into the ninth would leave the pixels below unchanged.
    EXPECT_EQ(render::extendsToNinthColumn(c.code), c.extends) << c.character;
    pc::VideoAdapter video(pc::DisplayClass::Vga);
    video.setCell(1, 1, {c.code, 0x0F});
    const auto image = render::rasterizeFrame(render::captureFrame(video));
    std::string seen;
    // Cell (1, 1) starts at the image's origin, so x and c.row need no offset; 15 is the
    // foreground index that attribute 0x0F selects.
    for (int x = 0; x < 9; ++x) seen += image.at(x, c.row) == 15 ? '#' : '.';
    EXPECT_EQ(seen, c.pixels) << c.character;
  }
}

TEST(PictureStyle, AspectGivesFourToThreeAndScaleMultipliesBoth) {
  struct Case {
    pc::DisplayClass cls;
    PictureStyle style;
    PictureSize size;
  };
  // Aspect keeps the width and sets the height to three quarters of it; scale then multiplies
  // both. Hercules goes from 720x350 to 720x540, and at scale 4 to 2880x2160.
  const Case cases[] = {
      {pc::DisplayClass::Vga, {render::Monitor::Green, true, 1}, {720, 540}},
      {pc::DisplayClass::Mcga, {render::Monitor::Green, true, 1}, {640, 480}},
      {pc::DisplayClass::EgaColour, {render::Monitor::Green, true, 1}, {640, 480}},
      {pc::DisplayClass::EgaMono, {render::Monitor::Green, true, 1}, {720, 540}},
      {pc::DisplayClass::Cga, {render::Monitor::Green, true, 1}, {640, 480}},
      {pc::DisplayClass::Mda, {render::Monitor::Amber, true, 1}, {720, 540}},
      {pc::DisplayClass::Vga, {render::Monitor::Green, false, 2}, {1440, 800}},
      {pc::DisplayClass::Cga, {render::Monitor::Green, false, 3}, {1920, 600}},
      {pc::DisplayClass::Hercules, {render::Monitor::White, true, 4}, {2880, 2160}},
      {pc::DisplayClass::EgaColour, {render::Monitor::Green, true, 4}, {2560, 1920}},
  };
  for (const Case& c : cases) {
    pc::VideoAdapter video(c.cls);
    // A full block in the last cell puts ink in the bottom right corner, so a stretch or scale
    // that loses the last row or column shows up below.
    video.setCell(25, 80, {0xDB, 0x0F});
    const auto image = render::drawPicture(render::captureFrame(video), c.style);
    const auto name = pc::className(c.cls);
    EXPECT_EQ((PictureSize{image.width, image.height}), c.size) << name << " x" << c.style.scale;
    EXPECT_EQ(render::pictureSize(c.cls, c.style), c.size) << name;
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.size.width * c.size.height));
    EXPECT_NE(image.at(c.size.width - 1, c.size.height - 1), 0) << name;  // the corner block
    EXPECT_EQ(image.at(0, 0), 0) << name;
  }
}

// Nearest-neighbour rows: row y of the stretched picture is row y * height / newHeight.
TEST(PictureStyle, AspectRepeatsRowsInTheDocumentedPattern) {
  struct Case {
    int height, newHeight;
    std::vector<int> firstSources;
    int repeatedOfEvery;  // how many of each `period` source rows show twice (or three times)
    int period;
  };
  const Case cases[] = {
      {400, 540, {0, 0, 1, 2, 2, 3, 4, 5, 5, 6}, 7, 20},
      {350, 540, {0, 0, 1, 1, 2, 3, 3, 4, 5, 5}, 19, 35},
      {400, 480, {0, 0, 1, 2, 3, 4, 5, 5, 6, 7}, 1, 5},
      {350, 480, {0, 0, 1, 2, 2, 3, 4, 5, 5, 6}, 13, 35},
      {200, 480, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3}, 2, 5},
  };
  for (const Case& c : cases) {
    std::vector<int> sources, shown(static_cast<std::size_t>(c.height), 0);
    for (int y = 0; y < c.newHeight; ++y) {
      // The source must stay below c.height because it indexes shown. The last row of 400 -> 540
      // gives 539 * 400 / 540 = 399, just inside.
      const int source = render::rowSource(y, c.height, c.newHeight);
      if (y < 10) sources.push_back(source);
      ++shown[static_cast<std::size_t>(source)];
    }
    EXPECT_EQ(sources, c.firstSources) << c.height << " -> " << c.newHeight;
    // Each source row shows base or base + 1 times. For 200 -> 480 base is 2, and two of every
    // five rows show a third time: 5 * 2 + 2 = 12 rows from 5, the same ratio as 480 to 200.
    const int base = c.newHeight / c.height;
    int more = 0;
    for (int r = 0; r < c.period; ++r) {
      const int times = shown[static_cast<std::size_t>(r)];
      EXPECT_TRUE(times == base || times == base + 1) << r;
      more += times == base + 1;
    }
    EXPECT_EQ(more, c.repeatedOfEvery) << c.height << " -> " << c.newHeight;
  }

  render::IndexedImage image{2, 4, {0, 1, 2, 3, 4, 5, 6, 7}, {{0, 0, 0}}};
  // The height 2 * 3 / 4 = 1.5 is cut to 1, so here the stretch shrinks the image and only source
  // row 0 remains.
  const auto stretched = render::stretchToAspect(image);  // 2 wide: 4:3 gives 1 row
  EXPECT_EQ(stretched.height, 1);
  EXPECT_EQ(stretched.pixels, (std::vector<std::uint8_t>{0, 1}));
}

TEST(PictureStyle, ScaleMakesEachPixelABlock) {
  // The palette can be empty because only pixel indices are compared; 3 and 5 must each fill a 3x3
  // block.
  render::IndexedImage image{2, 1, {3, 5}, {}};
  const auto scaled = render::scaleUp(image, 3);
  EXPECT_EQ(scaled.width, 6);
  EXPECT_EQ(scaled.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(scaled.at(x, y), x < 3 ? 3 : 5) << x << "," << y;
  }
}

}  // namespace
