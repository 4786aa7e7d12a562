#include "host/glyph_set.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/code_page_437.h"

namespace {

using host::GlyphSet;

host::TerminalType typeWithLineDrawing(const std::string& pairs) {
  host::TerminalType type;
  type.addressesCursor = true;
  type.lineDrawingPairs = pairs;
  type.enterLineDrawing = "\x0e";
  type.exitLineDrawing = "\x0f";
  return type;
}

bool printableAscii(std::string_view bytes) {
  return bytes.size() == 1 && bytes[0] >= 0x20 && bytes[0] < 0x7f;
}

TEST(GlyphSet, AsciiShowsEveryCodeAsOnePrintableCharacter) {
  const GlyphSet set = GlyphSet::ascii();
  for (int code = 0; code < 256; ++code) {
    const auto glyph = set.glyph(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(printableAscii(glyph.bytes)) << "code " << code;
    EXPECT_FALSE(glyph.lineDrawing);
    if (code >= 0x20 && code < 0x7f) {
      EXPECT_EQ(glyph.bytes, std::string(1, static_cast<char>(code)));
    }
  }
  // The nearest forms of the intro's frames, shade and letters.
  const std::pair<int, char> nearest[] = {{0x00, ' '}, {0xC9, '+'}, {0xCD, '='}, {0xBA, '|'},
                                          {0xB3, '|'}, {0xC4, '-'}, {0xB1, ':'}, {0xDB, '#'},
                                          {0x89, 'e'}, {0x82, 'e'}, {0xE1, 'B'}, {0xFF, ' '}};
  for (const auto& [code, ascii] : nearest) {
    EXPECT_EQ(set.glyph(static_cast<std::uint8_t>(code)).bytes, std::string(1, ascii))
        << "code " << code;
  }
}

TEST(GlyphSet, Utf8IsCodePage437) {
  const GlyphSet set = GlyphSet::utf8();
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(set.glyph(static_cast<std::uint8_t>(code)).bytes,
              pc::glyphUtf8(static_cast<std::uint8_t>(code)));
  }
  EXPECT_EQ(set.enterLineDrawing(), "");
}

TEST(GlyphSet, LineDrawingTakesFramesShadesAndTheBlockFromTheTerminalsSet) {
  // linux's set: the characters are the VT100 letters themselves.
  const GlyphSet set = GlyphSet::lineDrawing(
      typeWithLineDrawing("++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"));
  // clang-format off
  const std::pair<int, char> drawn[] = {
      // Each corner, tee and crossing by its shape; double and mixed frames drawn single.
      {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xC0, 'm'},
      {0xC8, 'm'}, {0xD3, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xC3, 't'}, {0xCC, 't'},
      {0xB4, 'u'}, {0xB9, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xC1, 'v'}, {0xCA, 'v'}, {0xC5, 'n'},
      {0xCE, 'n'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'},
      // Shades, the block and the set's symbols: diamond, degree, plus-minus, <=, >=, pi,
      // pound, centred dot and the four arrows.
      {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'}, {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'},
      {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'}, {0xF9, '~'}, {0x18, '-'}, {0x19, '.'},
      {0x1A, '+'}, {0x1B, ','}};
  // clang-format on
  for (const auto& [code, letter] : drawn) {
    const auto glyph = set.glyph(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(glyph.lineDrawing) << "code " << code;
    EXPECT_EQ(glyph.bytes, std::string(1, letter)) << "code " << code;
  }
  EXPECT_FALSE(set.glyph('A').lineDrawing);
  EXPECT_EQ(set.glyph(0x89).bytes, "e");
  EXPECT_EQ(set.enterLineDrawing(), "\x0e");
  EXPECT_EQ(set.exitLineDrawing(), "\x0f");
}

TEST(GlyphSet, LineDrawingUsesOnlyWhatTheTypeHasAndNeverAControlByte) {
  // A set with a rule only, its vertical line mapped to a control byte, its shade to DEL
  // and its block to a blank.
  const GlyphSet set = GlyphSet::lineDrawing(typeWithLineDrawing("qqx\x01a\x7f0 "));
  EXPECT_TRUE(set.glyph(0xC4).lineDrawing);
  EXPECT_FALSE(set.glyph(0xB3).lineDrawing);
  EXPECT_EQ(set.glyph(0xB3).bytes, "|");
  EXPECT_FALSE(set.glyph(0xB1).lineDrawing);
  EXPECT_EQ(set.glyph(0xB1).bytes, ":");
  EXPECT_FALSE(set.glyph(0xDB).lineDrawing);
  EXPECT_EQ(set.glyph(0xDB).bytes, "#");

  // A type without a set (vt52-like): ASCII, and no shifts to write.
  const GlyphSet none = GlyphSet::lineDrawing(host::TerminalType{});
  EXPECT_EQ(none.enterLineDrawing(), "");
  EXPECT_EQ(none.glyph(0xC9).bytes, "+");
}

}  // namespace
