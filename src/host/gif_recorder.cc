#include "host/gif_recorder.h"

#include <cmath>

#include "host/gif_file.h"
#include "pc/tick_clock.h"
#include "render/rasterizer.h"

namespace host {

namespace {

long centisecondsAt(long tick) {
  return std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 100.0);
}

}  // namespace

GifRecorder::GifRecorder(std::string path, render::PictureStyle style)
    : path_(std::move(path)), style_(style) {}

int GifRecorder::delayCentiseconds(long startTick, long endTick) {
  return static_cast<int>(centisecondsAt(endTick) - centisecondsAt(startTick));
}

void GifRecorder::pauseBegins(const pc::VideoAdapter& video, int ticks) {
  render::ScreenFrame frame = render::captureFrame(video);
  const long end = ticks_ + ticks;
  if (!stills_.empty() && stills_.back().frame == frame) {
    stills_.back().endTick = end;
  } else {
    stills_.push_back({std::move(frame), ticks_, end});
  }
  ticks_ = end;
}

void GifRecorder::finish(const pc::VideoAdapter& video) {
  render::ScreenFrame last = render::captureFrame(video);
  if (stills_.empty() || !(stills_.back().frame == last)) {
    stills_.push_back({std::move(last), ticks_, ticks_});
  }
  const pc::DisplayClass displayClass = stills_.front().frame.displayClass;
  const render::PictureSize size = render::pictureSize(displayClass, style_);
  GifFile gif(path_, size.width, size.height, render::screenPalette(displayClass, style_.monitor));
  for (const Still& still : stills_) {
    gif.addFrame(render::drawPicture(still.frame, style_),
                 delayCentiseconds(still.startTick, still.endTick));
  }
  gif.close();
}

}  // namespace host
