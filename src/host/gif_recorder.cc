#include "host/gif_recorder.h"

#include <cmath>

#include "host/gif_file.h"
#include "host/used_colours.h"
#include "pc/tick_clock.h"
#include "render/rasterizer.h"

namespace host {

namespace {

long centisecondsAt(long tick) {
  return std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 100.0);
}

}  // namespace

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

bool GifRecorder::finish(const pc::VideoAdapter& video, std::string* err) {
  render::ScreenFrame last = render::captureFrame(video);
  if (stills_.empty() || !(stills_.back().frame == last)) {
    stills_.push_back({std::move(last), ticks_, ticks_});
  }
  const pc::DisplayClass displayClass = stills_.front().frame.displayClass;
  const render::PictureSize size = render::pictureSize(displayClass, style_);
  // The file's colour table holds only the colours some frame shows; stretching and
  // enlarging add none, so they are counted on the plain frames.
  UsedColours used(render::screenPalette(displayClass, style_.monitor));
  for (const Still& still : stills_) {
    used.count(render::rasterizeFrame(still.frame, style_.monitor));
  }
  std::string why;
  auto gif = GifFile::create(size.width, size.height, used.palette(), &why);
  bool built = gif != nullptr;
  for (std::size_t i = 0; built && i < stills_.size(); ++i) {
    const Still& still = stills_[i];
    built = gif->addFrame(used.remap(render::drawPicture(still.frame, style_)),
                          delayCentiseconds(still.startTick, still.endTick), &why);
  }
  std::vector<std::uint8_t> bytes;
  if (!built || !gif->finish(&bytes, &why)) {
    if (err) *err = out_.name() + ": " + why;
    return false;
  }
  return out_.write(bytes, err) && out_.commit(err);
}

}  // namespace host
