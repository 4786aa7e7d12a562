#include "render/rasterizer.h"

#include <gtest/gtest.h>

#include "render/monitor.h"
#include "render/pc_palette.h"
#include "render/rom_font.h"
#include "render/text_geometry.h"

namespace {

using render::kPcPalette;
using render::Rgb;

// A cell written out: its colours as the PC's palette numbers them and whether its ninth
// column, on nine-pixel cells, goes on with the eighth.
struct KnownCell {
  pc::Cell cell;
  int foreground, background;
  bool continues;
};

// The colour index of pixel (x, y) of a known cell: its glyph from the font table (whose
// rows the font tests check), lit in the foreground.
int expectedColourIndex(const render::TextGeometry& g, const KnownCell& known, int x, int y) {
  const int row = render::glyphRow(g.font, known.cell.ch, y);
  const int column = x < 8 ? x : (known.continues ? 7 : -1);
  const bool lit = column >= 0 && (row & (0x80 >> column)) != 0;
  return lit ? known.foreground : known.background;
}

int cellPixel(const render::IndexedImage& image, const render::TextGeometry& g, int row, int col,
              int x, int y) {
  return image.at((col - 1) * g.cellWidth + x, (row - 1) * g.cellHeight + y);
}

TEST(Rasterizer, PaintsEachColourClassInItsOwnGeometryAndFont) {
  const KnownCell cells[] = {
      {{'A', 0x1E}, 14, 1, false},  // yellow on blue
      {{0xC4, 0x4F}, 15, 4, true},  // white on red; line drawing: a ninth column continues it
      {{0xB1, 0x02}, 2, 0, false},  // green on black; shade: a ninth column stays background
      {{'B', 0x9C}, 12, 1, false},  // blinking light red on blue: shown in its visible phase
  };
  for (const auto cls : {pc::DisplayClass::Vga, pc::DisplayClass::Mcga, pc::DisplayClass::EgaColour,
                         pc::DisplayClass::Cga}) {
    pc::VideoAdapter video(cls);
    for (int i = 0; i < 4; ++i) video.setCell(3, 10 + i, cells[i].cell);
    const auto& g = render::textGeometry(cls);

    const render::IndexedImage image = render::rasterizeFrame(render::captureFrame(video));

    ASSERT_EQ(image.width, 80 * g.cellWidth);
    ASSERT_EQ(image.height, 25 * g.cellHeight);
    ASSERT_EQ(image.palette, std::vector<Rgb>(kPcPalette.begin(), kPcPalette.end()));
    for (int i = 0; i < 4; ++i) {
      for (int y = 0; y < g.cellHeight; ++y) {
        for (int x = 0; x < g.cellWidth; ++x) {
          ASSERT_EQ(cellPixel(image, g, 3, 10 + i, x, y), expectedColourIndex(g, cells[i], x, y))
              << pc::className(cls) << " cell " << i << " pixel " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(image.at(0, 0), 0) << "an untouched blank cell";
  }
}

// Two cells side by side on each geometry, pixel by pixel: the full block and the line
// 0xC4 in bright on dark. On nine-pixel cells the block's ninth column is lit and the line
// goes on through it; eight-pixel cells have no gap to fill.
TEST(Rasterizer, SmallKnownScreensMatchTheirPixels) {
  struct Case {
    pc::DisplayClass cls;
    int width, height;
    int lineRow;  // where 0xC4 draws its line in the class's font
  };
  const Case cases[] = {
      {pc::DisplayClass::Vga, 9, 16, 7},       {pc::DisplayClass::Mcga, 8, 16, 7},
      {pc::DisplayClass::EgaColour, 8, 14, 7}, {pc::DisplayClass::Cga, 8, 8, 4},
      {pc::DisplayClass::EgaMono, 9, 14, 7},   {pc::DisplayClass::Hercules, 9, 14, 7},
      {pc::DisplayClass::Mda, 9, 14, 7},
  };
  for (const Case& c : cases) {
    pc::VideoAdapter video(c.cls);
    video.setCell(1, 1, {0xDB, 0x4F});
    video.setCell(1, 2, {0xC4, 0x4F});
    const render::IndexedImage image = render::rasterizeFrame(render::captureFrame(video));
    ASSERT_EQ(image.width, 80 * c.width) << pc::className(c.cls);
    ASSERT_EQ(image.height, 25 * c.height) << pc::className(c.cls);
    const bool mono = pc::isMonochrome(c.cls);
    const int lit = mono ? render::kMonoBright : 15;
    const int dark = mono ? render::kMonoDark : 4;
    const std::string block(static_cast<std::size_t>(c.width), '#');
    const std::string blank(static_cast<std::size_t>(c.width), '.');
    for (int y = 0; y < c.height; ++y) {
      std::string seen;
      for (int x = 0; x < 2 * c.width; ++x) {
        const int pixel = image.at(x, y);
        seen += pixel == lit ? '#' : (pixel == dark ? '.' : '?');
      }
      EXPECT_EQ(seen, block + (y == c.lineRow ? block : blank))
          << pc::className(c.cls) << " row " << y;
    }
  }
}

TEST(Rasterizer, ShowsOnlyTheVisiblePage) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  video.setPages(1, 0);
  video.setCell(1, 1, {0xDB, 0x0F});
  EXPECT_EQ(render::rasterizeFrame(render::captureFrame(video)).at(0, 0), 0);
  video.setPages(1, 1);
  EXPECT_EQ(render::rasterizeFrame(render::captureFrame(video)).at(0, 0), 15);
}

TEST(Rasterizer, MonochromeClassesShowUnderlineReverseHiddenAndBrightOnTheirMonitor) {
  for (const auto cls :
       {pc::DisplayClass::Mda, pc::DisplayClass::Hercules, pc::DisplayClass::EgaMono}) {
    pc::VideoAdapter video(cls);
    video.setCell(1, 1, {' ', 0x01});   // underline, nothing else lit
    video.setCell(1, 2, {' ', 0x70});   // reverse
    video.setCell(1, 3, {0xDB, 0x00});  // hidden
    video.setCell(1, 4, {0xDB, 0x0F});  // bright
    video.setCell(1, 5, {'_', 0x09});   // bright underline

    for (const auto monitor :
         {render::Monitor::Green, render::Monitor::Amber, render::Monitor::White}) {
      const render::IndexedImage image =
          render::rasterizeFrame(render::captureFrame(video), monitor);
      const auto& g = render::textGeometry(cls);
      ASSERT_EQ(g.cellHeight, 14);
      const auto& levels = render::monochromeLevels(monitor);
      EXPECT_EQ(image.palette, std::vector<Rgb>(levels.begin(), levels.end()));
      for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(cellPixel(image, g, 1, 1, x, 13), render::kMonoNormal) << x;
        EXPECT_EQ(cellPixel(image, g, 1, 1, x, 12), render::kMonoDark) << x;
        EXPECT_EQ(cellPixel(image, g, 1, 2, x, 5), render::kMonoNormal) << x;
        EXPECT_EQ(cellPixel(image, g, 1, 3, x, 5), render::kMonoDark) << x;
        EXPECT_EQ(cellPixel(image, g, 1, 5, x, 13), render::kMonoBright) << x;
      }
      EXPECT_EQ(cellPixel(image, g, 1, 4, 0, 0), render::kMonoBright);
      EXPECT_EQ(cellPixel(image, g, 1, 4, 8, 0), render::kMonoBright);  // a block code: no gap
    }
  }
}

}  // namespace
