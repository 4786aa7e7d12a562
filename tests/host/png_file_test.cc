/*
 * Writes small palette images through OutputFile and writePng into a temporary folder, and reads
 * them back as RGB to compare them with bytes worked out separately.
 */
#include "host/png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/read_png.h"
#include "support/temp_dir.h"

namespace {

// False when either the opening or the writing fails. The file object is gone by the return, so
// callers look at the folder only after its destructor has run.
bool writeTo(const std::string& path, const render::IndexedImage& image) {
  const auto file = host::OutputFile::open(path, nullptr);
  return file && host::writePng(*file, image, nullptr);
}

render::IndexedImage stripes(int width, int height) {
  render::IndexedImage image{width, height, {}, {{0, 0, 0}, {0xAA, 0, 0}, {0xFF, 0xFF, 0xFF}}};
  // Colours run on across row ends: at width 8 the rows start with colours 0, 2 and 1, so swapped
  // or shifted rows would not compare equal.
  for (int i = 0; i < width * height; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i % 3));
  return image;
}

// The RGB bytes of stripes(), written out here rather than converted by the code under test.
std::vector<std::uint8_t> stripesRgb(int width, int height) {
  const std::uint8_t colours[3][3] = {{0, 0, 0}, {0xAA, 0, 0}, {0xFF, 0xFF, 0xFF}};
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width * height; ++i)
    rgb.insert(rgb.end(), colours[i % 3], colours[i % 3] + 3);
  return rgb;
}

TEST(PngFile, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  ASSERT_TRUE(writeTo(dir.path("shot.png"), stripes(5, 5)));
  // The second image has another size, so a leftover of the first would show in the width.
  ASSERT_TRUE(writeTo(dir.path("shot.png"), stripes(8, 3)));

  const auto read = testing_support::readPng(dir.path("shot.png"));
  EXPECT_EQ(read.image.width, 8);
  EXPECT_EQ(read.image.rgb, stripesRgb(8, 3));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);
}

TEST(PngFile, AMalformedImageIsRefusedBeforeAnythingIsWritten) {
  testing_support::TempDir dir;
  render::IndexedImage outsidePalette = stripes(4, 4);
  // The palette has entries 0 to 2, so 3 is the first index outside it.
  outsidePalette.pixels[5] = 3;
  std::string err;
  {
    const auto file = host::OutputFile::open(dir.path("shot.png"), nullptr);
    ASSERT_TRUE(file);
    EXPECT_FALSE(host::writePng(*file, outsidePalette, &err));
  }
  EXPECT_NE(err.find("shot.png"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
}

}  // namespace
