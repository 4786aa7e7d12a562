#include "host/gif_recorder.h"

#include <cmath>

#include "pc/tick_clock.h"
#include "picture/gif_animation.h"

namespace host {

namespace {

long centisecondsAt(long tick) {
  return std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 100.0);
}

}  // namespace

int GifRecorder::delayCentiseconds(long startTick, long endTick) {
  return static_cast<int>(centisecondsAt(endTick) - centisecondsAt(startTick));
}

bool GifRecorder::finish(const pc::VideoAdapter& video, std::string* err) {
  std::vector<console::Still> stills = log_.stills();
  if (stills.empty() || stills.back().cells != video.visiblePage()) {
    stills.push_back({video.visiblePage(), log_.ticks(), log_.ticks()});
  }
  std::vector<picture::AnimationFrame> frames;
  for (const console::Still& still : stills) {
    frames.push_back({still.cells, delayCentiseconds(still.startTick, still.endTick)});
  }
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!picture::encodeAnimation(video.displayClass(), style_, frames, &bytes, &why)) {
    if (err) *err = out_.name() + ": " + why;
    return false;
  }
  return out_.write(bytes, err) && out_.commit(err);
}

}  // namespace host
