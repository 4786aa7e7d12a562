/*
 * Looks up pixels of RGB pictures and expands indexed pictures to RGB.
 */
#include "render/image.h"

namespace render {

Rgb Image::pixel(int x, int y) const {
  // Widened before multiplying, so the offset is not computed in int.
  const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image toRgb(const IndexedImage& image) {
  Image out{image.width, image.height, {}};
  out.rgb.reserve(image.pixels.size() * 3);
  // Each index must lie within the palette.
  for (const std::uint8_t index : image.pixels) {
    const Rgb c = image.palette[index];
    out.rgb.insert(out.rgb.end(), {c.r, c.g, c.b});
  }
  return out;
}

}  // namespace render
