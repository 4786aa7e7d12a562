#include "host/png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "support/read_png.h"
#include "support/temp_dir.h"

namespace {

// A small image whose every pixel differs from its neighbours, so any mix-up shows.
host::Image gradient(int width, int height) {
  host::Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgb.insert(image.rgb.end(),
                       {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                        static_cast<std::uint8_t>(x + y)});
    }
  }
  return image;
}

TEST(PngWriter, WritesAnRgbFileThatReadsBackPixelForPixel) {
  testing_support::TempDir dir;
  const host::Image image = gradient(37, 23);
  host::writePng(dir.path("shot.png"), image);

  const auto read = testing_support::readPng(dir.path("shot.png"));
  EXPECT_TRUE(read.storedAsRgb8);
  EXPECT_EQ(read.image.width, 37);
  EXPECT_EQ(read.image.height, 23);
  EXPECT_EQ(read.image.rgb, image.rgb);
}

TEST(PngWriter, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  host::writePng(dir.path("shot.png"), gradient(5, 5));
  host::writePng(dir.path("shot.png"), gradient(8, 3));

  EXPECT_EQ(testing_support::readPng(dir.path("shot.png")).image.width, 8);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);
}

TEST(PngWriter, AFileThatCannotBeCreatedIsAnErrorNamingIt) {
  testing_support::TempDir dir;
  const std::string path = dir.path("missing/shot.png");
  try {
    host::writePng(path, gradient(4, 4));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

TEST(PngWriter, AnImageWithTooFewPixelsIsRefusedBeforeAnythingIsWritten) {
  testing_support::TempDir dir;
  host::Image image = gradient(4, 4);
  image.rgb.pop_back();
  EXPECT_THROW(host::writePng(dir.path("shot.png"), image), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
}

}  // namespace
