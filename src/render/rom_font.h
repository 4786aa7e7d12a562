#pragma once

#include <cstdint>

namespace render {

// The character ROM fonts of the PC's display adapters, compiled in at build time so that
// the program needs no font file.
enum class RomFont {
  Vga8x16,  // MCGA, and the VGA's 8-dot modes
  Vga9x16,  // VGA's 9-dot text mode: the 8 x 16 font with the BIOS's nine-dot alternates
  Ega8x14,  // EGA, with a colour or a monochrome display
  Cga8x8,   // CGA
  Mda9x14,  // MDA and Hercules
};

// The glyph rows a font holds for each code: 8 columns, leftmost pixel in bit 7. A cell
// nine pixels wide gets its ninth column from the line-drawing rule, not from the font
// (the nine-dot fonts hold exactly that column, which the build checks).
int glyphHeight(RomFont font);

// Row y (0 = top, below glyphHeight) of the glyph a code page 437 code shows. Code 0 is
// blank in every font.
std::uint8_t glyphRow(RomFont font, std::uint8_t code, int y);

}  // namespace render
