#pragma once

#include "pc/display_class.h"
#include "pc/video_adapter.h"

namespace render {

// What a picture is made from: the cells being shown and the class of adapter showing
// them, which decides the cell geometry, the font and whether the monitor is monochrome.
struct ScreenFrame {
  pc::DisplayClass displayClass = pc::DisplayClass::Vga;
  pc::VideoAdapter::Page cells{};
  bool operator==(const ScreenFrame&) const = default;
};

// The adapter's visible page as it is now.
ScreenFrame captureFrame(const pc::VideoAdapter& video);

}  // namespace render
