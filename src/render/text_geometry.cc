/*
 * Finds a display class's cell size and font in a constant table, and derives the picture size by
 * multiplying the cell by the text grid.
 */
#include "render/text_geometry.h"

#include <array>

#include "pc/video_adapter.h"

namespace render {

namespace {

struct GeometryEntry {
  pc::DisplayClass displayClass;
  TextGeometry geometry;
};

constexpr std::array<GeometryEntry, 7> kGeometries{{
    {pc::DisplayClass::Vga, {9, 16, RomFont::Vga9x16}},
    {pc::DisplayClass::Mcga, {8, 16, RomFont::Vga8x16}},
    {pc::DisplayClass::EgaColour, {8, 14, RomFont::Ega8x14}},
    {pc::DisplayClass::EgaMono, {9, 14, RomFont::Ega8x14}},
    {pc::DisplayClass::Cga, {8, 8, RomFont::Cga8x8}},
    {pc::DisplayClass::Hercules, {9, 14, RomFont::Mda9x14}},
    {pc::DisplayClass::Mda, {9, 14, RomFont::Mda9x14}},
}};

}  // namespace

int TextGeometry::pictureWidth() const {
  return pc::kColumns * cellWidth;
}
int TextGeometry::pictureHeight() const {
  return pc::kRows * cellHeight;
}

// The reference points into the constant table, so callers may keep it.
const TextGeometry& textGeometry(pc::DisplayClass displayClass) {
  for (const auto& entry : kGeometries) {
    if (entry.displayClass == displayClass) return entry.geometry;
  }
  // A class the table lacks gets the first entry, so reordering the rows changes this fallback.
  return kGeometries[0].geometry;
}

bool extendsToNinthColumn(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xDF;
}

}  // namespace render
