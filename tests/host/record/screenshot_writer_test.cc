/*
 * Checks which screen a screenshot holds and how a PNG reaches its place on disk. The first tests
 * feed a video adapter to the writer, call finish and read the file back; the others pass small
 * indexed images straight to writePng and look at the directory as well as the pixels.
 */
#include "host/record/screenshot_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "render/pc_palette.h"
#include "support/read_png.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"
#include "support/temp_output.h"

namespace {

using render::kPcPalette;

TEST(ScreenshotWriter, WritesTheScreenAsLastShown) {
  testing_support::TempOutput out("shot.png");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::ScreenshotWriter shot(out.file());
  video.setCell(1, 1, {0xDB, 0x0C});
  shot.callEnded(video);
  video.setCell(1, 1, {0xDB, 0x0A});  // never shown

  ASSERT_TRUE(shot.finish(video, nullptr));

  const auto read = testing_support::readPng(out.path());
  ASSERT_EQ(read.image.width, 720);
  ASSERT_EQ(read.image.height, 400);
  EXPECT_EQ(read.image.pixel(4, 4), kPcPalette[12]);
  // Puts back the cell as it was when callEnded saw it, so that the adapter can supply the whole
  // expected picture.
  video.setCell(1, 1, {0xDB, 0x0C});
  EXPECT_EQ(read.image.rgb, testing_support::screenPicture(video).rgb);
}

// With no callEnded before it, finish has to draw the adapter it is given. Pixel (719, 399) is the
// last one of cell 25, 80.
TEST(ScreenshotWriter, WithNothingShownYetWritesTheVisiblePage) {
  testing_support::TempOutput out("shot.png");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::ScreenshotWriter shot(out.file());
  video.setCell(25, 80, {0xDB, 0x0E});

  ASSERT_TRUE(shot.finish(video, nullptr));

  EXPECT_EQ(testing_support::readPng(out.path()).image.pixel(719, 399), kPcPalette[14]);
}

}  // namespace

namespace {

bool writeTo(const std::string& path, const render::IndexedImage& image) {
  const auto file = host::OutputFile::open(path, nullptr);
  // False if the file cannot be opened or the image cannot be written; the test of file comes
  // first, so an empty one is never dereferenced.
  return file && host::writePng(*file, image, nullptr);
}

// The colour index runs on across row ends: at width 8 the second row starts with 8 % 3 = 2, so a
// shifted row shows.
render::IndexedImage stripes(int width, int height) {
  render::IndexedImage image{width, height, {}, {{0, 0, 0}, {0xAA, 0, 0}, {0xFF, 0xFF, 0xFF}}};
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
  ASSERT_TRUE(writeTo(dir.path("shot.png"), stripes(8, 3)));

  const auto read = testing_support::readPng(dir.path("shot.png"));
  EXPECT_EQ(read.image.width, 8);
  EXPECT_EQ(read.image.rgb, stripesRgb(8, 3));
  // The screenshot must be the only entry; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);
}

TEST(PngFile, AMalformedImageIsRefusedBeforeAnythingIsWritten) {
  testing_support::TempDir dir;
  render::IndexedImage outsidePalette = stripes(4, 4);
  // The palette has entries 0 to 2, so 3 is the first index outside it.
  outsidePalette.pixels[5] = 3;
  std::string err;
  {
    // The inner scope destroys the file before the directory is checked, so the check also covers
    // what its destructor leaves.
    const auto file = host::OutputFile::open(dir.path("shot.png"), nullptr);
    ASSERT_TRUE(file);
    EXPECT_FALSE(host::writePng(*file, outsidePalette, &err));
  }
  EXPECT_NE(err.find("shot.png"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
}

}  // namespace
