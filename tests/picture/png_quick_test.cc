// The quick PNG of the terminal's pictures: the same pixels as the image, in the fewest bits
// for the colours it uses, and the same refusals as the thorough encoder.
#include <gtest/gtest.h>

#include "picture/png_encoder.h"
#include "support/read_png.h"

namespace {

render::Rgb grey(int level) {
  const auto v = static_cast<std::uint8_t>(level);
  return {v, v, v};
}

struct QuickCase {
  const char* name;
  int paletteSize;
  std::vector<std::uint8_t> used;  // the indices the pixels cycle through
  int bitDepth;
};

TEST(PngQuick, ReadsBackPixelForPixelInTheFewestBits) {
  const QuickCase cases[] = {
      {"two of sixteen", 16, {3, 12}, 1},
      {"four, the highest entry included", 16, {0, 5, 9, 15}, 2},
      {"five", 8, {0, 1, 2, 3, 7}, 4},
      {"seventeen of 256", 256, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255}, 8},
      // One colour under two indices is one palette entry.
      {"a colour twice", 4, {0, 1, 2}, 1},
  };
  for (const QuickCase& c : cases) {
    SCOPED_TRACE(c.name);
    render::IndexedImage image{29, 11, {}, {}};
    for (int i = 0; i < c.paletteSize; ++i) image.palette.push_back(grey(i));
    if (c.paletteSize == 4) image.palette[2] = image.palette[0];
    for (int i = 0; i < image.width * image.height; ++i) {
      image.pixels.push_back(c.used[static_cast<std::size_t>(i * 5 + i / 7) % c.used.size()]);
    }
    std::vector<std::uint8_t> png;
    std::string err;
    ASSERT_TRUE(picture::encodePngQuickly(image, &png, &err)) << err;
    const auto read = testing_support::readPngBytes(png);
    EXPECT_EQ(read.colourType, 3);
    EXPECT_EQ(read.bitDepth, c.bitDepth);
    ASSERT_EQ(read.image.width, image.width);
    ASSERT_EQ(read.image.height, image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        ASSERT_EQ(read.image.pixel(x, y), image.colourAt(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(PngQuick, RefusesAPixelOutsideThePaletteAndAnImageWithoutPixels) {
  render::IndexedImage outside{2, 1, {0, 2}, {grey(0), grey(1)}};
  render::IndexedImage empty{0, 0, {}, {grey(0)}};
  render::IndexedImage short_{3, 3, {0, 0}, {grey(0)}};
  for (const auto* image : {&outside, &empty, &short_}) {
    std::vector<std::uint8_t> png;
    std::string err;
    EXPECT_FALSE(picture::encodePngQuickly(*image, &png, &err));
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace
