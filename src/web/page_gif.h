#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/display_class.h"
#include "render/animation_frame.h"
#include "render/picture_style.h"

namespace web {

// The screens drawn in `style` as the program's --gif of them, written with
// picture::GifStream (the browser build has no GIF library): the same colour table (the
// colours some frame shows, those later frames change pixels to first) and the same
// frames. Fails (no frames) with a message in `err`; throws std::bad_alloc.
bool encodeGif(pc::DisplayClass displayClass, const render::PictureStyle& style,
               const std::vector<render::AnimationFrame>& frames, std::vector<std::uint8_t>* gif,
               std::string* err);

}  // namespace web
