#pragma once

#include "pc/video_adapter.h"

namespace render {

// One screen of an animation and how long it is shown, in GIF's centiseconds (0: the last
// screen, kept once a GIF played once ends).
struct AnimationFrame {
  pc::VideoAdapter::Page cells{};
  int delayCentiseconds = 0;
  bool operator==(const AnimationFrame&) const = default;
};

}  // namespace render
