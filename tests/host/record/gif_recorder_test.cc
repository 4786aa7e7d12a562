/*
 * Checks the GIF recorder by reading its files back with giflib and comparing them with the
 * screens that went in. A test sets cells on a video adapter, reports pauses to the recorder,
 * directly or through a running intro, and calls finish before it reads the file. readGif replays
 * the frames as a viewer would, so that they compare pixel for pixel with screenPixels, which
 * draws the adapter's screen without the recorder.
 */
#include "host/record/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "render/monitor.h"
#include "render/pc_palette.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/own_devices.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"
#include "support/temp_output.h"

namespace {

using render::kPcPalette;
using render::Rgb;

// A GIF read back with giflib: its size, palette, frame delays, and each frame composited
// over the frames before it (every frame leaves the earlier ones in place, and its
// transparent pixels show them).
struct ReadGif {
  int width = 0;
  int height = 0;
  std::vector<Rgb> palette;
  std::vector<int> delays;
  std::vector<int> transparent;  // each frame's transparent index, -1 for none
  std::vector<std::vector<Rgb>> frames;
};

// Throws on what the tests cannot interpret: a file giflib rejects, a frame without a graphics
// control block, or one with its own colour table, as indices are looked up in the global table
// only.
ReadGif readGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) throw std::runtime_error(GifErrorString(error));
  // Closes the file on every way out, the throws below included.
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(
      gif, [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (DGifSlurp(gif) != GIF_OK) throw std::runtime_error(GifErrorString(gif->Error));
  ReadGif out{gif->SWidth, gif->SHeight, {}, {}, {}, {}};
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    out.palette.push_back({c.Red, c.Green, c.Blue});
  }
  // Starts from a colour the PC palette does not have, so a pixel that the first frame fails to
  // cover shows up as a mismatch instead of passing for black.
  std::vector<Rgb> canvas(static_cast<std::size_t>(out.width * out.height), Rgb{1, 2, 3});
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) throw std::runtime_error("no GCB");
    out.delays.push_back(control.DelayTime);
    out.transparent.push_back(control.TransparentColor);
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    if (d.ColorMap != nullptr) throw std::runtime_error("a frame with a colour table of its own");
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        // Tested before the palette lookup: a transparent pixel keeps what the canvas already
        // holds, and its index needs no palette entry.
        if (index == control.TransparentColor) continue;
        // The raster runs row by row within the frame's own rectangle, which may be smaller than
        // the screen; Left and Top place it on the canvas.
        canvas[static_cast<std::size_t>((d.Top + y) * out.width + d.Left + x)] =
            out.palette.at(static_cast<std::size_t>(index));
      }
    }
    out.frames.push_back(canvas);
  }
  return out;
}

// Flattens the picture row by row, the order of readGif's canvas, so that the two compare with ==.
std::vector<Rgb> screenPixels(const pc::VideoAdapter& video) {
  const render::Image image = testing_support::screenPicture(video);
  std::vector<Rgb> pixels;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) pixels.push_back(image.pixel(x, y));
  }
  return pixels;
}

// Holds only for frames 720 pixels wide; with another width the row offset would be wrong.
Rgb at(const std::vector<Rgb>& frame, int x, int y) {
  return frame[static_cast<std::size_t>(y * 720 + x)];
}

TEST(GifRecorder, DelaysFollowTheRunningTimeSoRoundingNeverAddsUp) {
  // 1 tick is 5.49 cs: alone each rounds to 5, but over 11 ticks the time is 60.4 cs.
  for (long tick = 0; tick < 11; ++tick) {
    // Each delay is the difference of two rounded times: tick 1 ends at 5.49, rounded to 5, and
    // tick 2 at 10.99, rounded to 11, which gives 5 and then 6.
    EXPECT_EQ(host::GifRecorder::delayCentiseconds(tick, tick + 1), tick % 2 == 0 ? 5 : 6) << tick;
  }
  EXPECT_EQ(host::GifRecorder::delayCentiseconds(0, 116), 637);
  EXPECT_EQ(host::GifRecorder::delayCentiseconds(80, 116), 198);
}

TEST(GifRecorder, RecordsTheWholeIntroAsOneFramePerPause) {
  testing_support::TempOutput out("intro.gif");
  testing_support::TestPc pc;
  host::GifRecorder recorder(out.file());
  pc.runtime.attach(&recorder);
  const auto outcome = testing_support::runWholeIntro(pc, testing_support::sampleIntroText());
  ASSERT_TRUE(outcome.handedOver);
  ASSERT_TRUE(recorder.finish(pc.machine.video, nullptr));

  const ReadGif gif = readGif(out.path());
  EXPECT_EQ(gif.width, 720);
  EXPECT_EQ(gif.height, 400);
  // Only the colours the intro shows, each once, padded to a power of two.
  EXPECT_EQ(gif.palette.size(), 8u);
  for (std::size_t i = 0; i < gif.palette.size(); ++i) {
    const auto& pc = kPcPalette;
    EXPECT_TRUE(std::count(pc.begin(), pc.end(), gif.palette[i]) == 1 || gif.palette[i] == Rgb{})
        << i;
  }
  // These fit pauses ending at ticks 18, 27 and 36, then at each tick up to 44, then at 80 and
  // 116. The last two are both 36 ticks long yet differ: 439 - 242 = 197 and 637 - 439 = 198.
  const std::vector<int> delays{99, 49, 50, 5, 6, 5, 6, 5, 6, 5, 6, 197, 198};
  EXPECT_EQ(gif.delays, delays);
  EXPECT_EQ(std::accumulate(gif.delays.begin(), gif.delays.end(), 0), 637);
  ASSERT_EQ(gif.frames.size(), 13u);
  EXPECT_TRUE(gif.frames.back() == screenPixels(pc.machine.video));  // ends on the final screen
  EXPECT_FALSE(gif.frames[11] == gif.frames[12]);
}

// The first two pauses share one frame of 18 + 9 = 27 ticks, 148.3 cs; the third ends at tick 36,
// 197.7 cs, which leaves 198 - 148 = 50.
TEST(GifRecorder, AWaitOnAnUnchangedScreenLengthensTheLastFrame) {
  testing_support::TempOutput out("a.gif");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GifRecorder recorder(out.file());
  // 0xDB is the full block, so its whole cell takes the foreground colour, the low four bits of
  // the attribute: 0x0C gives palette entry 12.
  video.setCell(1, 1, {0xDB, 0x0C});
  recorder.pauseBegins(video, 18);
  recorder.pauseBegins(video, 9);
  video.setCell(25, 80, {0xDB, 0x09});
  recorder.pauseBegins(video, 9);
  ASSERT_TRUE(recorder.finish(video, nullptr));

  const ReadGif gif = readGif(out.path());
  EXPECT_EQ(gif.delays, (std::vector<int>{148, 50}));
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(at(gif.frames[0], 0, 0), kPcPalette[12]);
  EXPECT_EQ(at(gif.frames[0], 719, 399), kPcPalette[0]);
  EXPECT_EQ(at(gif.frames[1], 0, 0), kPcPalette[12]);  // kept from the frame before
  EXPECT_EQ(at(gif.frames[1], 719, 399), kPcPalette[9]);
}

// finish adds a frame when the screen differs from the last one recorded or none was recorded. No
// pause follows that frame, so its delay is 0.
TEST(GifRecorder, EndsOnTheFinalScreenWithNoDelay) {
  struct Case {
    const char* name;
    int pausesBeforeChange;
    std::vector<int> delays;
  };
  const Case cases[] = {
      {"never paused", 0, {0}},
      {"changed after the last pause", 1, {99, 0}},
  };
  for (const auto& c : cases) {
    testing_support::TempOutput out("a.gif");
    pc::VideoAdapter video(pc::DisplayClass::Vga);
    host::GifRecorder recorder(out.file());
    for (int i = 0; i < c.pausesBeforeChange; ++i) recorder.pauseBegins(video, 18);
    video.setCell(1, 1, {0xDB, 0x0E});
    ASSERT_TRUE(recorder.finish(video, nullptr));

    const ReadGif gif = readGif(out.path());
    EXPECT_EQ(gif.delays, c.delays) << c.name;
    ASSERT_FALSE(gif.frames.empty()) << c.name;
    EXPECT_EQ(at(gif.frames.back(), 0, 0), kPcPalette[14]) << c.name;
  }
}

// Each frame, as a viewer composites it, is the screen as it was when its pause began,
// although frames store only what changed and leave unchanged pixels transparent.
TEST(GifRecorder, EveryFrameShowsTheScreenOfItsPause) {
  testing_support::TempOutput out("a.gif");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::GifRecorder recorder(out.file());
  std::vector<std::vector<Rgb>> expected;
  auto pause = [&] {
    recorder.pauseBegins(video, 5);
    expected.push_back(screenPixels(video));
  };
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) video.setCell(row, col, {0xB1, 0x1E});
  }
  pause();
  for (int col = 10; col <= 40; ++col) video.setCell(5, col, {'x', 0x1E});  // same colours
  pause();
  for (int row = 8; row <= 12; ++row) {
    for (int col = 20; col <= 60; ++col) video.setCell(row, col, {' ', 0x47});
  }
  video.setCell(10, 30, {'A', 0x4F});
  pause();
  video.setCell(1, 1, {0xDB, 0x0C});  // two corners: a wide rectangle of mostly old pixels
  video.setCell(25, 80, {0xDB, 0x0C});
  pause();
  // The screen has not changed since the last pause, so finish adds no frame and the counts below
  // agree.
  ASSERT_TRUE(recorder.finish(video, nullptr));

  const ReadGif gif = readGif(out.path());
  ASSERT_EQ(gif.frames.size(), expected.size());
  // At least one frame must have a transparent index; otherwise the comparison below would pass
  // without testing how transparent pixels are composited.
  EXPECT_NE(std::count(gif.transparent.begin(), gif.transparent.end(), -1),
            static_cast<long>(gif.transparent.size()))
      << "no frame has transparent pixels";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(gif.frames[i] == expected[i]) << "frame " << i;
  }
}

// A Hercules cell is 9 by 14 pixels, so x = 9 falls in the second column, and y = 14 in the second
// row, which is blank and shows the dark level.
TEST(GifRecorder, MonochromeScreensUseTheLevelsOfTheirMonitor) {
  for (const auto monitor :
       {render::Monitor::Green, render::Monitor::Amber, render::Monitor::White}) {
    testing_support::TempOutput out("a.gif");
    pc::VideoAdapter video(pc::DisplayClass::Hercules);
    host::GifRecorder recorder(out.file(), {monitor, false, 1});
    video.setCell(1, 1, {0xDB, 0x0F});
    video.setCell(1, 2, {0xDB, 0x07});
    recorder.pauseBegins(video, 1);
    ASSERT_TRUE(recorder.finish(video, nullptr));

    const ReadGif gif = readGif(out.path());
    const auto& levels = render::monochromeLevels(monitor);
    EXPECT_EQ(gif.width, 720);
    EXPECT_EQ(gif.height, 350);
    ASSERT_EQ(gif.palette.size(), 4u);  // three levels; GIF tables come in powers of two
    EXPECT_EQ(at(gif.frames[0], 0, 0), levels[render::kMonoBright]);
    EXPECT_EQ(at(gif.frames[0], 9, 0), levels[render::kMonoNormal]);
    EXPECT_EQ(at(gif.frames[0], 0, 14), levels[render::kMonoDark]);
  }
}

// 1280 by 960 is 640 by 480, a 4:3 shape, at scale 2. The second frame comes from finish, as the
// last cell changes after the only pause.
TEST(GifRecorder, AspectAndScaleSetTheSizeOfEveryFrame) {
  testing_support::TempOutput out("a.gif");
  pc::VideoAdapter video(pc::DisplayClass::Cga);
  const render::PictureStyle style{render::Monitor::Green, true, 2};
  host::GifRecorder recorder(out.file(), style);
  video.setCell(1, 1, {0xDB, 0x0E});
  recorder.pauseBegins(video, 1);
  video.setCell(25, 80, {0xDB, 0x0A});
  ASSERT_TRUE(recorder.finish(video, nullptr));

  const ReadGif gif = readGif(out.path());
  EXPECT_EQ(gif.width, 1280);
  EXPECT_EQ(gif.height, 960);
  const render::Image last = testing_support::screenPicture(video, style);
  ASSERT_EQ(gif.frames.size(), 2u);
  ASSERT_EQ(gif.frames[1].size(), static_cast<std::size_t>(last.width * last.height));
  EXPECT_EQ(gif.frames[1][0], last.pixel(0, 0));
  EXPECT_EQ(gif.frames[1].back(), last.pixel(1279, 959));
}

TEST(GifRecorder, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
  const testing_support::TempDir dir;
  const std::string full = testing_support::ownDevice(dir, "full");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  const auto file = host::OutputFile::open(full, nullptr);
  // Opening has to succeed, since the device refuses only writes; the failure must come out of
  // finish, with the path in front of the system's text.
  ASSERT_TRUE(file);
  host::GifRecorder recorder(*file);
  recorder.pauseBegins(video, 1);
  std::string err;
  EXPECT_FALSE(recorder.finish(video, &err));
  EXPECT_EQ(err, full + ": cannot write: No space left on device");
}

}  // namespace
