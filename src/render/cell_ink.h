#pragma once

#include <cstdint>

namespace render {

// How one cell is painted in a picture: palette indices of the glyph's pixels and of the
// rest, and whether the bottom row is lit as an underline.
struct CellInk {
  int foreground = 0;
  int background = 0;
  bool underline = false;
  bool operator==(const CellInk&) const = default;
};

// Colour screens: indices into kPcPalette, foreground bits 0-3, background bits 4-6.
// Monochrome screens: the levels kMonoDark, kMonoNormal, kMonoBright from the monochrome
// decoding of the attribute (hidden all dark, reverse dark on normal, bright foreground,
// underline). Blinking cells are painted in their visible phase, so bit 7 changes nothing.
CellInk cellInk(std::uint8_t attr, bool monochrome);

}  // namespace render
