/*
 * Draws the cells as a palette-indexed picture, then expands each index to four RGBA bytes in the
 * same pixel order.
 */
#include "web/page_picture.h"

namespace web {

RgbaPicture drawScreen(pc::DisplayClass displayClass, const pc::VideoAdapter::Page& cells,
                       const render::PictureStyle& style) {
  const render::IndexedImage image = render::drawPicture({displayClass, cells}, style);
  RgbaPicture picture{{image.width, image.height},
                      std::vector<std::uint8_t>(image.pixels.size() * 4)};
  // Moves four bytes per pixel, filling exactly the size allocated above.
  std::uint8_t* out = picture.rgba.data();
  for (const std::uint8_t index : image.pixels) {
    const render::Rgb colour = image.palette[index];
    *out++ = colour.r;
    *out++ = colour.g;
    *out++ = colour.b;
    *out++ = 0xFF;
  }
  return picture;
}

}  // namespace web
