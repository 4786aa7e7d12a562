#pragma once

#include <cstdint>
#include <vector>

#include "pc/display_class.h"
#include "pc/video_adapter.h"
#include "render/picture_style.h"

namespace web {

// A screen as the canvas takes it: 8-bit RGBA, rows top to bottom, fully opaque.
struct RgbaPicture {
  render::PictureSize size;
  std::vector<std::uint8_t> rgba;
};

// The cells drawn as the class's adapter showed them in the style (monitor, aspect; no
// scale: the page scales on screen), pixel for pixel the program's own screenshot of the
// same screen with the same options.
RgbaPicture drawScreen(pc::DisplayClass displayClass, const pc::VideoAdapter::Page& cells,
                       const render::PictureStyle& style);

}  // namespace web
