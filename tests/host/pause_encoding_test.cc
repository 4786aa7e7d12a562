#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <vector>

#include "host/gif_recorder.h"
#include "host/pause_encoder.h"
#include "host/screenshot_writer.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/read_png.h"
#include "support/temp_output.h"

namespace {

struct Pictures {
  std::string png, gif;
  bool pngFromPause = false, gifFromPause = false;
};

// What a PNG shows, pixel for pixel: the pictures encoded at the end of a run without pauses
// are compressed otherwise (zlib's best, not zopfli) but show the same.
std::vector<std::uint8_t> shown(const std::string& png) {
  return testing_support::readPngBytes(std::vector<unsigned char>(png.begin(), png.end()))
      .image.rgb;
}

// The whole intro's screenshot and GIF, encoded while it pauses or at its end.
Pictures pictures(render::PictureStyle style, bool encodeInPauses) {
  testing_support::TempOutput shotFile("shot.png"), gifFile("run.gif");
  testing_support::TestPc pc;
  host::ScreenshotWriter shot(shotFile.file(), style, encodeInPauses);
  host::GifRecorder gif(gifFile.file(), style, encodeInPauses);
  pc.runtime.attach(&shot);
  pc.runtime.attach(&gif);
  const auto outcome = testing_support::runWholeIntro(pc, testing_support::sampleIntroText());
  EXPECT_TRUE(outcome.handedOver);
  EXPECT_TRUE(shot.finish(pc.machine.video, nullptr));
  EXPECT_TRUE(gif.finish(pc.machine.video, nullptr));
  return {testing_support::readFile(shotFile.path()), testing_support::readFile(gifFile.path()),
          shot.usedPauseEncoding(), gif.usedPauseEncoding()};
}

TEST(PauseEncoding, PicturesEncodedWhileTheIntroPausesAreTheFilesEncodedAtItsEnd) {
  for (const render::PictureStyle style :
       {render::PictureStyle{}, render::PictureStyle{render::Monitor::Green, true, 2}}) {
    const Pictures atEnd = pictures(style, false);
    const Pictures inPauses = pictures(style, true);
    EXPECT_FALSE(atEnd.pngFromPause || atEnd.gifFromPause);
    EXPECT_TRUE(inPauses.pngFromPause) << "scale " << style.scale;
    EXPECT_TRUE(inPauses.gifFromPause) << "scale " << style.scale;
    EXPECT_FALSE(inPauses.png.empty());
    EXPECT_TRUE(shown(inPauses.png) == shown(atEnd.png)) << "scale " << style.scale;
    EXPECT_LT(inPauses.png.size(), atEnd.png.size()) << "scale " << style.scale;
    EXPECT_TRUE(inPauses.gif == atEnd.gif) << "scale " << style.scale;
  }
}

// A screen shown after the last pause is not the one encoded in it: the files are encoded
// again at the end and end on that screen.
TEST(PauseEncoding, AScreenChangedAfterTheLastPauseIsEncodedAtTheEnd) {
  std::vector<std::string> files[2];
  for (const bool encodeInPauses : {false, true}) {
    testing_support::TempOutput shotFile("shot.png"), gifFile("run.gif");
    pc::VideoAdapter video(pc::DisplayClass::Vga);
    host::ScreenshotWriter shot(shotFile.file(), {}, encodeInPauses);
    host::GifRecorder gif(gifFile.file(), {}, encodeInPauses);
    video.setCell(1, 1, {0xDB, 0x0C});
    shot.callEnded(video);
    shot.pauseBegins(video, 36);
    gif.pauseBegins(video, 36);
    video.setCell(1, 1, {0xDB, 0x0A});
    shot.callEnded(video);
    ASSERT_TRUE(shot.finish(video, nullptr));
    ASSERT_TRUE(gif.finish(video, nullptr));
    EXPECT_FALSE(shot.usedPauseEncoding());
    EXPECT_FALSE(gif.usedPauseEncoding());
    files[encodeInPauses] = {testing_support::readFile(shotFile.path()),
                             testing_support::readFile(gifFile.path())};
  }
  EXPECT_TRUE(shown(files[1][0]) == shown(files[0][0]));
  EXPECT_TRUE(files[1][1] == files[0][1]);
}

// The encoder runs one job at a time; of those handed in meanwhile only the newest runs.
TEST(PauseEncoder, RunsTheNewestJobAfterTheOneRunning) {
  host::PauseEncoder encoder;
  std::promise<void> started, release;
  std::vector<int> ran;
  encoder.submit([&] {
    started.set_value();
    release.get_future().wait();
    ran.push_back(1);
  });
  started.get_future().wait();
  encoder.submit([&] { ran.push_back(2); });
  encoder.submit([&] { ran.push_back(3); });
  release.set_value();
  encoder.wait();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(PauseEncoder, AJobThatThrowsLeavesTheEncoderWorking) {
  host::PauseEncoder encoder;
  encoder.submit([] { throw std::runtime_error("out of memory"); });
  encoder.wait();
  bool ran = false;
  encoder.submit([&] { ran = true; });
  encoder.wait();
  EXPECT_TRUE(ran);
}

}  // namespace
