#include "picture/gif_animation.h"

#include <algorithm>

#include "picture/gif_file.h"
#include "picture/parallel.h"
#include "picture/used_colours.h"
#include "render/rasterizer.h"

namespace picture {

bool encodeAnimation(pc::DisplayClass displayClass, const render::PictureStyle& style,
                     const std::vector<AnimationFrame>& frames, std::vector<std::uint8_t>* gif,
                     std::string* err) {
  if (frames.empty()) {
    if (err) *err = "GIF: no frames";
    return false;
  }
  const render::PictureSize size = render::pictureSize(displayClass, style);
  // Stretching and enlarging add no colours, so they are counted on the plain frames.
  UsedColours used(render::screenPalette(displayClass, style.monitor));
  render::IndexedImage previous;
  for (const AnimationFrame& frame : frames) {
    render::IndexedImage image = render::rasterizeFrame({displayClass, frame.cells}, style.monitor);
    used.count(image);
    if (!previous.pixels.empty()) used.countChanges(image, previous);
    previous = std::move(image);
  }
  auto file = GifFile::create(size.width, size.height, used.palette(), err);
  if (file == nullptr) return false;
  // The frames are drawn and compressed on the machine's threads, a few at a time: a
  // picture enlarged four times is 6 MB, and no more than these are held at once.
  constexpr std::size_t kMostFramesAtOnce = 8;
  const std::size_t batch = std::min(kMostFramesAtOnce, hardwareThreads());
  for (std::size_t first = 0; first < frames.size(); first += batch) {
    const std::size_t count = std::min(batch, frames.size() - first);
    std::vector<render::IndexedImage> images(count);
    std::vector<int> delays(count);
    runInParallel(count, [&](std::size_t i) {
      const AnimationFrame& frame = frames[first + i];
      images[i] = used.remap(render::drawPicture({displayClass, frame.cells}, style));
      delays[i] = frame.delayCentiseconds;
    });
    if (!file->addFrames(images, delays, err)) return false;
  }
  return file->finish(gif, err);
}

}  // namespace picture
