#include "host/gif_recorder.h"

#include <cmath>

#include "host/gif_file.h"
#include "pc/tick_clock.h"

namespace host {

namespace {

long centisecondsAt(long tick) {
  return std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 100.0);
}

}  // namespace

GifRecorder::GifRecorder(std::string path) : path_(std::move(path)) {}

int GifRecorder::delayCentiseconds(long startTick, long endTick) {
  return static_cast<int>(centisecondsAt(endTick) - centisecondsAt(startTick));
}

void GifRecorder::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  ScreenFrame frame = captureFrame(video);
  const long end = ticks_ + ticks;
  if (!stills_.empty() && stills_.back().frame == frame) {
    stills_.back().endTick = end;
  } else {
    stills_.push_back({std::move(frame), ticks_, end});
  }
  ticks_ = end;
}

void GifRecorder::finish(const pc::VideoAdapter& video) {
  ScreenFrame last = captureFrame(video);
  if (stills_.empty() || !(stills_.back().frame == last)) {
    stills_.push_back({std::move(last), ticks_, ticks_});
  }
  GifFile gif(path_, kScreenWidth, kScreenHeight, screenPalette(stills_.front().frame.monochrome));
  for (const Still& still : stills_) {
    gif.addFrame(rasterizeFrame(still.frame), delayCentiseconds(still.startTick, still.endTick));
  }
  gif.close();
}

}  // namespace host
