/*
 * Makes a GIF in two passes over the frames: the first gathers the colours in use, the second
 * draws each frame in full style, remaps it to that shared palette and adds it to the stream.
 */
#include "web/page_gif.h"

#include "picture/gif_stream.h"
#include "picture/used_colours.h"
#include "render/rasterizer.h"

namespace web {

bool encodeGif(pc::DisplayClass displayClass, const render::PictureStyle& style,
               const std::vector<render::AnimationFrame>& frames, std::vector<std::uint8_t>* gif,
               std::string* err) {
  if (frames.empty()) {
    if (err) *err = "GIF: no frames";
    return false;
  }
  // Stretching and enlarging add no colours, so they are counted on the plain frames.
  picture::UsedColours used(render::screenPalette(displayClass, style.monitor));
  for (const render::AnimationFrame& frame : frames) {
    used.countFrame(render::rasterizeFrame({displayClass, frame.cells}, style.monitor));
  }
  // One size serves every frame: VGA with aspect at scale 2 gives 1440 x 1080.
  const render::PictureSize size = render::pictureSize(displayClass, style);
  picture::GifStream stream;
  if (!stream.start(size.width, size.height, used.palette(), err)) return false;
  for (const render::AnimationFrame& frame : frames) {
    const render::IndexedImage image =
        used.remap(render::drawPicture({displayClass, frame.cells}, style));
    // A failure here leaves *gif untouched, as it is assigned only after the last frame.
    if (!stream.addFrame(image, frame.delayCentiseconds, err)) return false;
  }
  *gif = stream.finish();
  return true;
}

}  // namespace web
