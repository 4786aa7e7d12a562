#pragma once

#include <cstdint>

namespace render {

// How a display shows an attribute byte, decoded once for every output (pictures and
// terminals): the palette indices of the glyph's pixels and of the rest, whether the bottom
// row is lit as an underline, and whether the cell blinks.
struct CellInk {
  int foreground = 0;
  int background = 0;
  bool underline = false;
  bool blink = false;
  bool operator==(const CellInk&) const = default;
};

// Colour screens: indices into kPcPalette, foreground bits 0-3, background bits 4-6.
// Monochrome screens: the levels kMonoDark, kMonoNormal, kMonoBright from the monochrome
// decoding of the attribute (hidden all dark, reverse dark on normal, bright foreground,
// underline). Bit 7 blinks on both; pictures paint blinking cells in their visible phase.
CellInk cellInk(std::uint8_t attr, bool monochrome);

}  // namespace render
