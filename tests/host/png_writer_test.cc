/*
 * Encodes generated palette images as PNG files and reads them back. The tests compare colours
 * rather than palette indexes, because the writer drops unused palette entries and picks the bit
 * depth from those that remain. Replacing a file and refusing a malformed image are checked by
 * what is left in a fresh temporary folder.
 */
#include "host/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/read_png.h"
#include "support/temp_dir.h"

namespace {

bool writeTo(const std::string& path, const render::IndexedImage& image) {
  const auto file = host::OutputFile::open(path, nullptr);
  return file && host::writePng(*file, image, nullptr);
}

// An indexed image of `colours` palette entries whose neighbouring pixels differ, so any
// mix-up of pixels, rows or palette entries shows.
render::IndexedImage pattern(int width, int height, int colours) {
  render::IndexedImage image{width, height, {}, {}};
  for (int i = 0; i < colours; ++i) {
    // Red and blue wrap modulo 256 in large palettes, but green is 255 - i, so up to 256 entries
    // all stay different colours.
    image.palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 13)});
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A step of 7 reaches every index when 7 does not divide the number of colours and there are
      // enough pixels. At width 37 the pixel below is 259 steps on, which is also a different
      // colour for each count tested here.
      image.pixels.push_back(static_cast<std::uint8_t>((y * width + x) * 7 % colours));
    }
  }
  return image;
}

TEST(PngWriter, StoresTheFewestBitsThatHoldTheColoursUsedAndReadsBackPixelForPixel) {
  struct Case {
    int colours;
    int bitDepth;
  };
  // The counts lie on both sides of each limit: 2 colours fit 1 bit and 3 do not, 4 fit 2 bits and
  // 5 do not, 16 fit 4 bits and 17 need 8.
  for (const Case c :
       {Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 4}, Case{16, 4}, Case{17, 8}, Case{200, 8}}) {
    testing_support::TempDir dir;
    const render::IndexedImage image = pattern(37, 23, c.colours);
    ASSERT_TRUE(writeTo(dir.path("shot.png"), image));

    const auto read = testing_support::readPng(dir.path("shot.png"));
    // Colour type 3 is PNG's palette format.
    EXPECT_EQ(read.colourType, 3) << c.colours;
    EXPECT_EQ(read.bitDepth, c.bitDepth) << c.colours;
    EXPECT_EQ(read.paletteSize, c.colours) << c.colours;
    EXPECT_EQ(read.image.width, 37);
    EXPECT_EQ(read.image.height, 23);
    EXPECT_EQ(read.image.rgb, render::toRgb(image).rgb) << c.colours;
  }
}

TEST(PngWriter, PaletteEntriesNoPixelUsesAreLeftOut) {
  testing_support::TempDir dir;
  render::IndexedImage image = pattern(9, 4, 16);
  // Indexes 3 and 14 must be renumbered to fit 1 bit; kept as they are, 14 alone would need 4.
  for (auto& pixel : image.pixels) pixel = pixel % 2 == 0 ? 14 : 3;  // 2 of 16 colours
  ASSERT_TRUE(writeTo(dir.path("shot.png"), image));

  const auto read = testing_support::readPng(dir.path("shot.png"));
  EXPECT_EQ(read.bitDepth, 1);
  EXPECT_EQ(read.paletteSize, 2);
  EXPECT_EQ(read.image.rgb, render::toRgb(image).rgb);
}

TEST(PngWriter, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  ASSERT_TRUE(writeTo(dir.path("shot.png"), pattern(5, 5, 3)));
  ASSERT_TRUE(writeTo(dir.path("shot.png"), pattern(8, 3, 3)));

  EXPECT_EQ(testing_support::readPng(dir.path("shot.png")).image.width, 8);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);
}

TEST(PngWriter, AMalformedImageIsRefusedBeforeAnythingIsWritten) {
  render::IndexedImage tooFew = pattern(4, 4, 2);
  // This leaves 15 pixels for a 4 by 4 image.
  tooFew.pixels.pop_back();
  render::IndexedImage outsidePalette = pattern(4, 4, 2);
  // With two colours the last valid index is 1.
  outsidePalette.pixels[5] = 2;
  for (const auto& image : {tooFew, outsidePalette}) {
    testing_support::TempDir dir;
    std::vector<std::uint8_t> bytes;
    std::string err;
    EXPECT_FALSE(host::encodePng(image, &bytes, &err));
    EXPECT_NE(err, "");
    {
      // Opening the output must not leave a file either, so the object is gone before the folder
      // is checked.
      const auto file = host::OutputFile::open(dir.path("shot.png"), nullptr);
      EXPECT_FALSE(host::writePng(*file, image, &err));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
  }
}

}  // namespace
