#include "web/page_picture.h"

#include "render/picture_style.h"

namespace web {

RgbaPicture drawScreen(pc::DisplayClass displayClass, const pc::VideoAdapter::Page& cells) {
  const render::IndexedImage image = render::drawPicture({displayClass, cells}, {});
  RgbaPicture picture{image.width, image.height, {}};
  picture.rgba.reserve(image.pixels.size() * 4);
  for (const std::uint8_t index : image.pixels) {
    const render::Rgb colour = image.palette[index];
    picture.rgba.insert(picture.rgba.end(), {colour.r, colour.g, colour.b, 0xFF});
  }
  return picture;
}

}  // namespace web
