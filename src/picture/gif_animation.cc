#include "picture/gif_animation.h"

#include "picture/gif_file.h"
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
  for (const AnimationFrame& frame : frames) {
    if (!file->addFrame(used.remap(render::drawPicture({displayClass, frame.cells}, style)),
                        frame.delayCentiseconds, err)) {
      return false;
    }
  }
  return file->finish(gif, err);
}

}  // namespace picture
