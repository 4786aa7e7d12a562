#include "host/vga_font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Rows = std::array<std::uint8_t, 16>;

Rows rowsOf(std::initializer_list<std::uint8_t> pattern) {
  Rows rows{};
  std::copy(pattern.begin(), pattern.end(), rows.begin());
  return rows;
}

Rows repeated(std::uint8_t a, std::uint8_t b) {
  Rows rows{};
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = y % 2 == 0 ? a : b;
  return rows;
}

// Block and line glyphs have shapes fixed by their meaning, so they show that each code
// reached the glyph of its own character.
TEST(VgaFont, BlockAndLineGlyphsHaveTheirShapes) {
  struct Case {
    std::uint8_t code;
    Rows rows;
  };
  const Case cases[] = {
      {0xDB, repeated(0xFF, 0xFF)},                                // full block
      {0xDD, repeated(0xF0, 0xF0)},                                // left half
      {0xDE, repeated(0x0F, 0x0F)},                                // right half
      {0xDF, rowsOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},  // upper half
      {0xB3, repeated(0x18, 0x18)},                                // vertical line
      {0xC4, rowsOf({0, 0, 0, 0, 0, 0, 0, 0xFF})},                 // horizontal line
      {0xB1, repeated(0x55, 0xAA)},                                // medium shade
  };
  for (const auto& c : cases) EXPECT_EQ(host::vgaGlyph(c.code), c.rows) << "code " << int(c.code);
}

TEST(VgaFont, OnlyTheBlankCodesHaveNoInk) {
  for (int code = 0; code < 256; ++code) {
    const auto& glyph = host::vgaGlyph(static_cast<std::uint8_t>(code));
    const bool blank = std::all_of(glyph.begin(), glyph.end(), [](auto row) { return row == 0; });
    EXPECT_EQ(blank, code == 0x00 || code == 0x20 || code == 0xFF) << "code " << code;
  }
}

TEST(VgaFont, DifferentCharactersHaveDifferentGlyphs) {
  EXPECT_NE(host::vgaGlyph('A'), host::vgaGlyph('B'));
  EXPECT_NE(host::vgaGlyph(0x01), host::vgaGlyph(0x02));  // white and black smiling face
  EXPECT_NE(host::vgaGlyph(0xB0), host::vgaGlyph(0xB2));
}

}  // namespace
