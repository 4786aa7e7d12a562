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

bool GifRecorder::finish(const pc::VideoAdapter& video, std::string* err) {
  std::vector<console::Still> stills = log_.stills();
  if (stills.empty() || stills.back().cells != video.visiblePage()) {
    stills.push_back({video.visiblePage(), log_.ticks(), log_.ticks()});
  }
  const pc::DisplayClass displayClass = video.displayClass();
  const render::PictureSize size = render::pictureSize(displayClass, style_);
  // The file's colour table holds only the colours some frame shows; stretching and
  // enlarging add none, so they are counted on the plain frames. The colours later frames
  // change pixels to come first: those frames store little more than their changes.
  UsedColours used(render::screenPalette(displayClass, style_.monitor));
  render::IndexedImage previous;
  for (const console::Still& still : stills) {
    render::IndexedImage frame =
        render::rasterizeFrame({displayClass, still.cells}, style_.monitor);
    used.count(frame);
    if (!previous.pixels.empty()) used.countChanges(frame, previous);
    previous = std::move(frame);
  }
  std::string why;
  auto gif = GifFile::create(size.width, size.height, used.palette(), &why);
  bool built = gif != nullptr;
  for (std::size_t i = 0; built && i < stills.size(); ++i) {
    const console::Still& still = stills[i];
    built = gif->addFrame(used.remap(render::drawPicture({displayClass, still.cells}, style_)),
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
