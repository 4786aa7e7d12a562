#include "host/record/webp_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/still_log.h"
#include "pc/tick_clock.h"
#include "render/picture_style.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/read_webp.h"
#include "support/screen_picture.h"
#include "support/temp_output.h"

namespace {

using testing_support::ReadWebp;

// The still screens of a run, drawn as the pictures draw them.
std::vector<render::Image> drawnStills(const console::StillLog& log, pc::DisplayClass c,
                                       const render::PictureStyle& style = {}) {
  std::vector<render::Image> out;
  for (const console::Still& still : log.stills()) {
    out.push_back(render::toRgb(render::drawPicture({c, still.cells}, style)));
  }
  return out;
}

bool sameImage(const render::Image& a, const render::Image& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

int msAt(long tick) {
  return static_cast<int>(std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 1000));
}

// The whole intro: one frame a still, each the screen of its pause pixel for pixel, each
// ending on its tick rounded once, played once, every pixel opaque.
TEST(WebpRecorder, RecordsTheWholeIntroAsOneFramePerStillOnThePcsClock) {
  for (const pc::DisplayClass display : {pc::DisplayClass::Vga, pc::DisplayClass::EgaMono}) {
    testing_support::TempOutput out("intro.webp");
    testing_support::TestPc pc(display);
    host::WebpRecorder recorder(out.file());
    console::StillLog log;
    pc.runtime.attach(&recorder);
    pc.runtime.attach(&log);
    const auto outcome = testing_support::runWholeIntro(pc, testing_support::sampleIntroText());
    ASSERT_TRUE(outcome.handedOver);
    std::string err;
    ASSERT_TRUE(recorder.finish(pc.machine.video, &err)) << err;

    const ReadWebp webp = testing_support::readWebp(out.path());
    const std::vector<render::Image> stills = drawnStills(log, display);
    EXPECT_EQ(webp.width, stills.front().width);
    EXPECT_EQ(webp.height, stills.front().height);
    EXPECT_EQ(webp.loopCount, 1);
    EXPECT_TRUE(webp.opaque);
    ASSERT_EQ(webp.frames.size(), 13u);
    ASSERT_EQ(stills.size(), 13u);
    for (std::size_t i = 0; i < stills.size(); ++i) {
      EXPECT_TRUE(sameImage(webp.frames[i], stills[i])) << "frame " << i;
      EXPECT_EQ(webp.endsMs[i], msAt(log.stills()[i].endTick)) << "frame " << i;
    }
    EXPECT_EQ(webp.endsMs.back(), 6371);  // 116 ticks are 6371.3 ms
    EXPECT_TRUE(sameImage(webp.frames.back(), testing_support::screenPicture(pc.machine.video)));
  }
}

// Frames encoded one by one in the pauses, with whatever effort the time left, make the
// frames and times of the file encoded at the end.
TEST(WebpRecorder, EncodingInThePausesMakesTheSameFrames) {
  std::vector<ReadWebp> files;
  for (const bool inPauses : {false, true}) {
    testing_support::TempOutput out("intro.webp");
    testing_support::TestPc pc(pc::DisplayClass::Cga);
    host::WebpRecorder recorder(out.file(), {}, inPauses);
    pc.runtime.attach(&recorder);
    ASSERT_TRUE(testing_support::runWholeIntro(pc, testing_support::sampleIntroText()).handedOver);
    std::string err;
    ASSERT_TRUE(recorder.finish(pc.machine.video, &err)) << err;
    files.push_back(testing_support::readWebp(out.path()));
  }
  ASSERT_EQ(files[0].frames.size(), 13u);
  ASSERT_EQ(files[1].frames.size(), files[0].frames.size());
  for (std::size_t i = 0; i < files[0].frames.size(); ++i) {
    EXPECT_TRUE(sameImage(files[1].frames[i], files[0].frames[i])) << "frame " << i;
  }
  EXPECT_EQ(files[1].endsMs, files[0].endsMs);
}

// Each frame stores only what changed, in the ways chooseWebpFrame tries; as a viewer
// composites them every frame is still the screen of its pause, whatever changed where: a
// few cells far apart, text over a pattern, a colour change only, an odd column.
TEST(WebpRecorder, EveryFrameShowsTheScreenOfItsPause) {
  testing_support::TempOutput out("a.webp");
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  host::WebpRecorder recorder(out.file());
  std::vector<render::Image> expected;
  auto pause = [&](int ticks) {
    recorder.pauseBegins(video, ticks);
    expected.push_back(testing_support::screenPicture(video));
  };
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) video.setCell(row, col, {0xB1, 0x1E});
  }
  pause(5);
  const char text[] = "Text over a shade, in pairs of lines";
  for (int i = 0; text[i] != '\0'; ++i) {
    video.setCell(3, 11 + i, {static_cast<std::uint8_t>(text[i]), 0x0E});
    video.setCell(20, 11 + i, {static_cast<std::uint8_t>(text[i]), 0x0E});
  }
  pause(1);
  video.setCell(1, 1, {0xDB, 0x0C});  // two corners: a wide rectangle of mostly old pixels
  video.setCell(25, 80, {0xDB, 0x0C});
  pause(1);
  for (int col = 10; col <= 40; ++col) video.setCell(5, col, {0xB1, 0x1A});  // colour only
  pause(2);
  video.setCell(13, 41, {'|', 0x0F});  // one cell at an odd pixel column
  pause(3);
  std::string err;
  ASSERT_TRUE(recorder.finish(video, &err)) << err;

  const ReadWebp webp = testing_support::readWebp(out.path());
  ASSERT_EQ(webp.frames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(sameImage(webp.frames[i], expected[i])) << "frame " << i;
  }
  EXPECT_EQ(webp.endsMs, (std::vector<int>{msAt(5), msAt(6), msAt(7), msAt(9), msAt(12)}));
}

TEST(WebpRecorder, EndsOnTheFinalScreen) {
  struct Case {
    const char* name;
    int pausesBeforeChange;
    // A last screen shown for no time is kept for a millisecond; a screen alone is a
    // still picture, which has no time.
    std::vector<int> endsMs;
  };
  const Case cases[] = {
      {"never paused", 0, {0}},
      {"changed after the last pause", 1, {989, 990}},
  };
  for (const auto& c : cases) {
    testing_support::TempOutput out("a.webp");
    pc::VideoAdapter video(pc::DisplayClass::Vga);
    host::WebpRecorder recorder(out.file());
    for (int i = 0; i < c.pausesBeforeChange; ++i) recorder.pauseBegins(video, 18);
    video.setCell(1, 1, {0xDB, 0x0E});
    std::string err;
    ASSERT_TRUE(recorder.finish(video, &err)) << c.name << ": " << err;

    const ReadWebp webp = testing_support::readWebp(out.path());
    EXPECT_EQ(webp.endsMs, c.endsMs) << c.name;
    ASSERT_FALSE(webp.frames.empty()) << c.name;
    EXPECT_TRUE(sameImage(webp.frames.back(), testing_support::screenPicture(video))) << c.name;
  }
}

TEST(WebpRecorder, AspectScaleAndMonitorShapeEveryFrame) {
  testing_support::TempOutput out("a.webp");
  pc::VideoAdapter video(pc::DisplayClass::Mda);
  const render::PictureStyle style{render::Monitor::Amber, true, 2};
  host::WebpRecorder recorder(out.file(), style);
  video.setCell(1, 1, {0xDB, 0x0F});
  recorder.pauseBegins(video, 1);
  video.setCell(25, 80, {0xDB, 0x07});
  std::string err;
  ASSERT_TRUE(recorder.finish(video, &err)) << err;

  const ReadWebp webp = testing_support::readWebp(out.path());
  EXPECT_EQ(webp.width, 1440);
  EXPECT_EQ(webp.height, 1080);
  ASSERT_EQ(webp.frames.size(), 2u);
  EXPECT_TRUE(sameImage(webp.frames[1], testing_support::screenPicture(video, style)));
}

}  // namespace
