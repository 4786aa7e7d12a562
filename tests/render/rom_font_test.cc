#include "render/rom_font.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/text_geometry.h"

namespace {

using render::RomFont;

constexpr RomFont kFonts[] = {RomFont::Vga8x16, RomFont::Vga9x16, RomFont::Ega8x14, RomFont::Cga8x8,
                              RomFont::Mda9x14};

std::vector<int> rowsOf(RomFont font, std::uint8_t code) {
  std::vector<int> rows;
  for (int y = 0; y < render::glyphHeight(font); ++y)
    rows.push_back(render::glyphRow(font, code, y));
  return rows;
}

std::vector<int> repeated(RomFont font, int even, int odd) {
  std::vector<int> rows;
  for (int y = 0; y < render::glyphHeight(font); ++y) rows.push_back(y % 2 == 0 ? even : odd);
  return rows;
}

TEST(RomFont, EachFontIsAsTallAsTheCellsOfTheClassesThatUseIt) {
  for (const auto cls : {pc::DisplayClass::Vga, pc::DisplayClass::Mcga, pc::DisplayClass::EgaColour,
                         pc::DisplayClass::EgaMono, pc::DisplayClass::Cga,
                         pc::DisplayClass::Hercules, pc::DisplayClass::Mda}) {
    const auto& geometry = render::textGeometry(cls);
    EXPECT_EQ(render::glyphHeight(geometry.font), geometry.cellHeight) << pc::className(cls);
  }
}

// Block and line glyphs have shapes fixed by their meaning, so they show that each code
// reached the glyph of its own character in every font. The half blocks split where each
// ROM splits them: 7 rows on top in 16 and in 14, 4 in 8.
TEST(RomFont, BlockAndLineGlyphsHaveTheirShapes) {
  struct Case {
    RomFont font;
    int upperRows;  // of the upper half block, and the row of the horizontal line
  };
  for (const Case c :
       {Case{RomFont::Vga8x16, 7}, Case{RomFont::Vga9x16, 7}, Case{RomFont::Ega8x14, 7},
        Case{RomFont::Cga8x8, 4}, Case{RomFont::Mda9x14, 7}}) {
    const int height = render::glyphHeight(c.font);
    std::vector<int> upperHalf, lowerHalf, line;
    for (int y = 0; y < height; ++y) {
      upperHalf.push_back(y < c.upperRows ? 0xFF : 0);
      lowerHalf.push_back(y < c.upperRows ? 0 : 0xFF);
      line.push_back(y == c.upperRows ? 0xFF : 0);
    }
    const int f = static_cast<int>(c.font);
    EXPECT_EQ(rowsOf(c.font, 0xDB), repeated(c.font, 0xFF, 0xFF)) << "full block, font " << f;
    EXPECT_EQ(rowsOf(c.font, 0xDD), repeated(c.font, 0xF0, 0xF0)) << "left half, font " << f;
    EXPECT_EQ(rowsOf(c.font, 0xDE), repeated(c.font, 0x0F, 0x0F)) << "right half, font " << f;
    EXPECT_EQ(rowsOf(c.font, 0xDF), upperHalf) << "upper half, font " << f;
    EXPECT_EQ(rowsOf(c.font, 0xDC), lowerHalf) << "lower half, font " << f;
    EXPECT_EQ(rowsOf(c.font, 0xC4), line) << "horizontal line, font " << f;
  }
  for (const RomFont font : kFonts) {
    EXPECT_EQ(rowsOf(font, 0xB1), repeated(font, 0x55, 0xAA)) << static_cast<int>(font);
  }
}

// The letter A as each ROM draws it (the MDA's sits one column further right, and the
// CGA's fills its short cell from the top).
TEST(RomFont, TheLetterAIsEachRomsOwn) {
  EXPECT_EQ(rowsOf(RomFont::Vga8x16, 'A'),
            (std::vector<int>{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6,
                              0xC6, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(rowsOf(RomFont::Ega8x14, 'A'),
            (std::vector<int>{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6,
                              0x00, 0x00, 0x00}));
  EXPECT_EQ(rowsOf(RomFont::Cga8x8, 'A'),
            (std::vector<int>{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}));
  EXPECT_EQ(rowsOf(RomFont::Mda9x14, 'A'),
            (std::vector<int>{0x00, 0x00, 0x08, 0x1C, 0x36, 0x63, 0x63, 0x7F, 0x63, 0x63, 0x63,
                              0x00, 0x00, 0x00}));
}

// In its nine-dot text mode the VGA draws a few glyphs from the BIOS's alternates, made for
// the blank ninth column: a zero a column wider, and M and m whose strokes
// are a column further apart. The letter A is one of the glyphs both modes share.
TEST(RomFont, TheVgasNineDotModeHasTheBiosAlternates) {
  struct Case {
    std::uint8_t code;
    std::vector<int> eightDot, nineDot;
  };
  const Case cases[] = {
      {'0',
       {0x00, 0x00, 0x38, 0x6C, 0xC6, 0xC6, 0xD6, 0xD6, 0xC6, 0xC6, 0x6C, 0x38, 0x00, 0x00, 0x00,
        0x00},
       {0x00, 0x00, 0x3C, 0x66, 0xC3, 0xC3, 0xDB, 0xDB, 0xC3, 0xC3, 0x66, 0x3C, 0x00, 0x00, 0x00,
        0x00}},
      {'M',
       {0x00, 0x00, 0xC6, 0xEE, 0xFE, 0xFE, 0xD6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00,
        0x00},
       {0x00, 0x00, 0xC3, 0xE7, 0xFF, 0xFF, 0xDB, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0x00, 0x00, 0x00,
        0x00}},
      {'m',
       {0x00, 0x00, 0x00, 0x00, 0x00, 0xEC, 0xFE, 0xD6, 0xD6, 0xD6, 0xD6, 0xC6, 0x00, 0x00, 0x00,
        0x00},
       {0x00, 0x00, 0x00, 0x00, 0x00, 0xE6, 0xFF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0x00, 0x00, 0x00,
        0x00}},
      {'A',
       {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00,
        0x00},
       {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00,
        0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rowsOf(RomFont::Vga8x16, c.code), c.eightDot) << c.code;
    EXPECT_EQ(rowsOf(RomFont::Vga9x16, c.code), c.nineDot) << c.code;
  }
}

TEST(RomFont, OnlyTheBlankCodesHaveNoInk) {
  for (const RomFont font : kFonts) {
    for (int code = 0; code < 256; ++code) {
      bool blank = true;
      for (const int row : rowsOf(font, static_cast<std::uint8_t>(code))) blank = blank && row == 0;
      EXPECT_EQ(blank, code == 0x00 || code == 0x20 || code == 0xFF)
          << "font " << static_cast<int>(font) << " code " << code;
    }
  }
}

TEST(RomFont, DifferentCharactersHaveDifferentGlyphs) {
  for (const RomFont font : kFonts) {
    EXPECT_NE(rowsOf(font, 'A'), rowsOf(font, 'B'));
    EXPECT_NE(rowsOf(font, 0x01), rowsOf(font, 0x02));  // white and black smiling face
    EXPECT_NE(rowsOf(font, 0xB0), rowsOf(font, 0xB2));
  }
}

}  // namespace
