#include <gtest/gtest.h>
#include <zlib.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <stdexcept>
#include <vector>

#include "host/output/pause_encoder.h"
#include "host/record/gif_recorder.h"
#include "host/record/screenshot_writer.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/read_png.h"
#include "support/temp_output.h"

namespace {

struct Pictures {
  std::string png, gif;
  bool pngFromPause = false, gifFromPause = false, pngFromZopfli = false;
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
  // The virtual clock's pauses take no time: the last one is let run its course.
  shot.waitForEncoding();
  EXPECT_TRUE(shot.finish(pc.machine.video, nullptr));
  EXPECT_TRUE(gif.finish(pc.machine.video, nullptr));
  return {testing_support::readFile(shotFile.path()), testing_support::readFile(gifFile.path()),
          shot.usedPauseEncoding(), gif.usedPauseEncoding(), shot.usedZopfli()};
}

// The chunks of a PNG file of that type, joined.
std::string chunkData(const std::string& png, const char* type) {
  std::string joined;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
    const std::size_t length =
        std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
    if (png.compare(at + 4, 4, type) == 0) joined += png.substr(at + 8, length);
    at += length + 12;
  }
  return joined;
}

std::vector<std::uint8_t> inflated(const std::string& stream, std::size_t most) {
  std::vector<std::uint8_t> out(most);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                       static_cast<uLong>(stream.size())),
            Z_OK);
  out.resize(length);
  return out;
}

// libzopfli's own zlib stream of the rows with all the passes zopflipng gives them.
std::string zopflisOwn(const std::vector<std::uint8_t>& rows) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = 15;
  unsigned char* out = nullptr;
  size_t size = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, rows.data(), rows.size(), &out, &size);
  std::string stream(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return stream;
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
    // zopfli's stream where the pause left it time (a busy machine may leave none).
    if (inPauses.pngFromZopfli) {
      EXPECT_LT(inPauses.png.size(), atEnd.png.size()) << "scale " << style.scale;
    } else {
      EXPECT_EQ(inPauses.png, atEnd.png) << "scale " << style.scale;
    }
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

// A pause long enough for all of zopfli's passes on any machine: the screen's image data is
// exactly libzopfli's own stream of its rows, through the child, the pipe and the file.
TEST(PauseEncoding, AnUnenlargedScreenInALongPauseIsZopflisOwnStream) {
  constexpr int kTicksOfTenMinutes = 11000;
  for (const pc::DisplayClass display : {pc::DisplayClass::Vga, pc::DisplayClass::Cga}) {
    testing_support::TempOutput shotFile("shot.png");
    pc::VideoAdapter video(display);
    for (int col = 0; col < 40; ++col)
      video.setCell(2, col, {static_cast<std::uint8_t>('A' + col % 26), 0x1E});
    host::ScreenshotWriter shot(shotFile.file(), {}, true);
    shot.callEnded(video);
    shot.pauseBegins(video, kTicksOfTenMinutes);
    shot.waitForEncoding();
    ASSERT_TRUE(shot.finish(video, nullptr));
    EXPECT_TRUE(shot.usedZopfli());
    const std::string png = testing_support::readFile(shotFile.path());
    const std::string idat = chunkData(png, "IDAT");
    const std::vector<std::uint8_t> rows = inflated(idat, 1 << 20);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(idat == zopflisOwn(rows)) << static_cast<int>(display);
  }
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
