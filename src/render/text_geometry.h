#pragma once

#include "pc/display_class.h"
#include "render/rom_font.h"

namespace render {

// How a display class draws the 80 x 25 text mode: the size of a cell in pixels and the
// font in its character ROM. Nine-pixel cells take their ninth column from the
// line-drawing rule: it repeats the eighth column for codes 0xC0-0xDF, so that lines and
// blocks join up, and is background for every other code.
//
//   class     cell     picture    font
//   vga       9 x 16   720 x 400  VGA 9 x 16 (8 x 16 with the nine-dot alternates)
//   mcga      8 x 16   640 x 400  VGA 8 x 16
//   ega       8 x 14   640 x 350  EGA 8 x 14
//   ega-mono  9 x 14   720 x 350  EGA 8 x 14
//   cga       8 x 8    640 x 200  CGA 8 x 8
//   hercules  9 x 14   720 x 350  MDA 9 x 14
//   mda       9 x 14   720 x 350  MDA 9 x 14
struct TextGeometry {
  int cellWidth = 0;
  int cellHeight = 0;
  RomFont font = RomFont::Vga8x16;

  int pictureWidth() const;
  int pictureHeight() const;
  bool hasNinthColumn() const { return cellWidth == 9; }
};

const TextGeometry& textGeometry(pc::DisplayClass displayClass);

// True for the codes whose eighth column the ninth repeats.
bool extendsToNinthColumn(std::uint8_t code);

}  // namespace render
