/*
 * Checks the PNG encoders by round trip: an indexed image is encoded, read back by a test reader
 * and compared as RGB. RGB is the common ground because an encoder may renumber the palette, which
 * changes indices but not colours. Bit depth and palette size are checked as well, since a
 * wasteful file would still show the right picture. Malformed images must be refused with a
 * message.
 */
#include "picture/png_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/read_png.h"

namespace {

using Encoder = bool (*)(const render::IndexedImage&, std::vector<std::uint8_t>*, std::string*);

bool smallest(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err) {
  return picture::encodePng(image, png, err);
}

// An Encoder has no parameter for the compression, so the choice is fixed here and the same loop
// can run each variant.
bool withZlib(const render::IndexedImage& image, std::vector<std::uint8_t>* png, std::string* err) {
  return picture::encodePng(image, png, err, picture::Compression::Zlib);
}

testing_support::ReadPng encodeAndRead(const render::IndexedImage& image,
                                       Encoder encode = smallest) {
  std::vector<std::uint8_t> bytes;
  std::string err;
  // ASSERT_TRUE would not compile in a function that returns a value, so a failed encoding is
  // recorded here and the bytes still go to the reader.
  EXPECT_TRUE(encode(image, &bytes, &err)) << err;
  return testing_support::readPngBytes(bytes);
}

// An indexed image of `colours` palette entries whose neighbouring pixels differ, so any
// mix-up of pixels, rows or palette entries shows.
render::IndexedImage pattern(int width, int height, int colours) {
  render::IndexedImage image{width, height, {}, {}};
  for (int i = 0; i < colours; ++i) {
    // Green is 255 - i, which differs for each of up to 256 entries, so no two palette entries are
    // the same colour even where red and blue wrap around.
    image.palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 13)});
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Stepping by 7 reaches every index as long as colours is not a multiple of 7 and there are
      // enough pixels: 5 colours give 0, 2, 4, 1, 3. With 7 colours only index 0 would appear, and
      // the palette size checks would fail.
      image.pixels.push_back(static_cast<std::uint8_t>((y * width + x) * 7 % colours));
    }
  }
  return image;
}

TEST(PngEncoder, StoresTheFewestBitsThatHoldTheColoursUsedAndReadsBackPixelForPixel) {
  struct Case {
    int colours;
    int bitDepth;
  };
  // A PNG palette image has 1, 2, 4 or 8 bits per pixel, so 5 colours need 4 bits rather than 3,
  // and 17 need 8.
  for (const Case c :
       {Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 4}, Case{16, 4}, Case{17, 8}, Case{200, 8}}) {
    const render::IndexedImage image = pattern(37, 23, c.colours);
    for (const Encoder encode : {smallest, withZlib, &picture::encodePngQuickly}) {
      const auto read = encodeAndRead(image, encode);
      // Colour type 3 is PNG's palette form.
      EXPECT_EQ(read.colourType, 3) << c.colours;
      EXPECT_EQ(read.bitDepth, c.bitDepth) << c.colours;
      EXPECT_EQ(read.paletteSize, c.colours) << c.colours;
      EXPECT_EQ(read.image.width, 37);
      EXPECT_EQ(read.image.height, 23);
      EXPECT_EQ(read.image.rgb, render::toRgb(image).rgb) << c.colours;
    }
  }
}

TEST(PngEncoder, PaletteEntriesNoPixelUsesAreLeftOut) {
  render::IndexedImage image = pattern(9, 4, 16);
  // Indices 14 and 3 do not fit in one bit, so a depth of 1 is reached only by renumbering them.
  for (auto& pixel : image.pixels) pixel = pixel % 2 == 0 ? 14 : 3;  // 2 of 16 colours
  const auto read = encodeAndRead(image);
  EXPECT_EQ(read.bitDepth, 1);
  EXPECT_EQ(read.paletteSize, 2);
  EXPECT_EQ(read.image.rgb, render::toRgb(image).rgb);
}

// A picture whose image data is compressed in several bands, joined bit for bit, and one whose
// rows repeat (as enlarged pictures' do, stored as the difference to the row above).
TEST(PngEncoder, LargePicturesAndRepeatedRowsReadBackPixelForPixel) {
  // 200 colours take a byte per pixel, so the rows hold 1600 * 700 = 1,120,000 bytes, above the
  // 1,048,576 of 1 MiB.
  const render::IndexedImage banded = pattern(1600, 700, 200);  // over 1 MiB of rows
  render::IndexedImage repeated = pattern(300, 40, 5);
  // Copies each even row onto the odd row below it, so row 1 equals row 0 and row 3 equals row 2.
  for (int y = 1; y < repeated.height; y += 2) {
    std::copy_n(repeated.pixels.begin() + (y - 1) * repeated.width, repeated.width,
                repeated.pixels.begin() + y * repeated.width);
  }
  for (const auto& image : {banded, repeated}) {
    const auto read = encodeAndRead(image);
    EXPECT_EQ(read.image.width, image.width);
    EXPECT_EQ(read.image.height, image.height);
    EXPECT_EQ(read.image.rgb, render::toRgb(image).rgb) << image.width;
  }
}

TEST(PngEncoder, AMalformedImageIsRefused) {
  render::IndexedImage tooFew = pattern(4, 4, 2);
  // Leaves 15 pixels for a 4 by 4 image.
  tooFew.pixels.pop_back();
  render::IndexedImage outsidePalette = pattern(4, 4, 2);
  // The palette has entries 0 and 1 only, so 2 is the first index outside it.
  outsidePalette.pixels[5] = 2;
  for (const auto& image : {tooFew, outsidePalette}) {
    std::vector<std::uint8_t> bytes;
    std::string err;
    EXPECT_FALSE(picture::encodePng(image, &bytes, &err));
    EXPECT_NE(err, "");
  }
}

}  // namespace
