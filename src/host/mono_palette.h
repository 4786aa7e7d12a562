#pragma once

#include <array>

#include "host/pc_palette.h"

namespace host {

// Pictures of a monochrome screen use a green phosphor with three levels: dark, normal and
// bright. The levels are the PC palette's black, green (0x00AA00) and light green
// (0x55FF55), so a monochrome picture still uses only colours of the PC.
inline constexpr int kMonoDark = 0;
inline constexpr int kMonoNormal = 1;
inline constexpr int kMonoBright = 2;
inline constexpr std::array<Rgb, 3> kMonoPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0x55, 0xFF, 0x55},
}};

}  // namespace host
