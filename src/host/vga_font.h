#pragma once

#include <array>
#include <cstdint>

namespace host {

// The VGA's 8 x 16 text font, compiled in at build time from the console font: the 16 rows
// of the glyph a code page 437 code shows, top row first, leftmost pixel in bit 7.
// Code 0 is blank.
const std::array<std::uint8_t, 16>& vgaGlyph(std::uint8_t code);

}  // namespace host
