/*
 * Checks which screen a screenshot PNG holds: the one the adapter showed at the last callEnded or,
 * if no call has ended, the visible page at finish. Each test reads the file back and compares
 * pixels.
 */
#include "host/screenshot_writer.h"

#include <gtest/gtest.h>

#include "render/pc_palette.h"
#include "support/read_png.h"
#include "support/screen_picture.h"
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
  // The cell callEnded saw is put back, so a fresh picture of the adapter must equal the file.
  video.setCell(1, 1, {0xDB, 0x0C});
  EXPECT_EQ(read.image.rgb, testing_support::screenPicture(video).rgb);
}

TEST(ScreenshotWriter, WithNothingShownYetWritesTheVisiblePage) {
  testing_support::TempOutput out("shot.png");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::ScreenshotWriter shot(out.file());
  video.setCell(25, 80, {0xDB, 0x0E});

  ASSERT_TRUE(shot.finish(video, nullptr));

  // 80 * 9 - 1 = 719 and 25 * 16 - 1 = 399.
  EXPECT_EQ(testing_support::readPng(out.path()).image.pixel(719, 399), kPcPalette[14]);
}

}  // namespace
