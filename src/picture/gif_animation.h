#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/display_class.h"
#include "pc/video_adapter.h"
#include "render/picture_style.h"

namespace picture {

// One screen of an animation and how long it stands, in GIF's centiseconds (0: the last
// screen, kept once a GIF played once ends).
struct AnimationFrame {
  pc::VideoAdapter::Page cells{};
  int delayCentiseconds = 0;
  bool operator==(const AnimationFrame&) const = default;
};

// The screens of one display class drawn in `style` as the bytes of an animated GIF played
// once. Its colour table holds only the colours some frame shows, the colours later frames
// change pixels to first: those frames store little more than their changes. Fails (no
// frames, no memory) with a message in `err`.
bool encodeAnimation(pc::DisplayClass displayClass, const render::PictureStyle& style,
                     const std::vector<AnimationFrame>& frames, std::vector<std::uint8_t>* gif,
                     std::string* err);

}  // namespace picture
