#include "host/draw/glyph_set.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// Code page 437 as the PC's screen shows it, sixteen codes a row: the pictures of codes
// 1-31 and 127, code 0 a space, code 255 the no-break space.
constexpr const char* kCodePage437[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0",
};

// The UTF-8 characters of one row of the table above.
std::vector<std::string> characters(std::string_view row) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < row.size();) {
    const auto lead = static_cast<unsigned char>(row[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.emplace_back(row.substr(at, length));
    at += length;
  }
  return out;
}

TEST(GlyphSet, Utf8IsCodePage437) {
  const GlyphSet set = GlyphSet::utf8();
  for (int high = 0; high < 16; ++high) {
    const std::vector<std::string> row = characters(kCodePage437[high]);
    ASSERT_EQ(row.size(), 16u) << "row " << high;
    for (int low = 0; low < 16; ++low) {
      const int code = high * 16 + low;
      EXPECT_EQ(set.glyph(static_cast<std::uint8_t>(code)).bytes, row[low]) << "code " << code;
    }
  }
  // A few written out as bytes: the smiling face U+263A, e with diaeresis U+00EB, the double
  // corner U+2554, the block U+2588.
  EXPECT_EQ(set.glyph(0x01).bytes, "\xe2\x98\xba");
  EXPECT_EQ(set.glyph(0x89).bytes, "\xc3\xab");
  EXPECT_EQ(set.glyph(0xC9).bytes, "\xe2\x95\x94");
  EXPECT_EQ(set.glyph(0xDB).bytes, "\xe2\x96\x88");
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
  const GlyphSet set =
      GlyphSet::lineDrawing(typeWithLineDrawing("qqx\x01"
                                                "a\x7f"
                                                "0 "));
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

// In a Latin-1 locale the characters ISO-8859-1 has are its own bytes; the frames stay in
// the line-drawing set, the rest the nearest ASCII.
TEST(GlyphSet, Latin1ShowsTheCharactersLatin1HasAsThemselves) {
  const GlyphSet set =
      GlyphSet::latin1(typeWithLineDrawing("``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"));
  const std::pair<int, const char*> latin1[] = {
      {0x89, "\xeb"},  // e with diaeresis, as in "financiele" spelt right
      {0x82, "\xe9"},  // e acute
      {0x80, "\xc7"},  // C cedilla
      {0x9C, "\xa3"},  // pound, not the line-drawing set's
      {0xF8, "\xb0"},  // degree, likewise
      {0xF1, "\xb1"},  // plus-minus
      {0xE1, "\xdf"},  // sharp s
      {0xAB, "\xbd"},  // one half
      {0xAD, "\xa1"},  // inverted exclamation mark
      {0xFA, "\xb7"},  // middle dot
  };
  for (const auto& [code, bytes] : latin1) {
    const auto glyph = set.glyph(static_cast<std::uint8_t>(code));
    EXPECT_EQ(glyph.bytes, bytes) << "code " << code;
    EXPECT_FALSE(glyph.lineDrawing) << "code " << code;
  }
  EXPECT_TRUE(set.glyph(0xC9).lineDrawing);
  EXPECT_EQ(set.glyph(0xC9).bytes, "l");
  EXPECT_EQ(set.glyph(0xE0).bytes, "a");  // alpha: not in Latin-1
  EXPECT_EQ(set.glyph(0xFF).bytes, " ");  // the no-break space as a space
  EXPECT_EQ(set.glyph('A').bytes, "A");
  // No byte a cell is written as is a control character, C1 (80-9F) included.
  for (int code = 0; code < 256; ++code) {
    for (const char c : set.glyph(static_cast<std::uint8_t>(code)).bytes) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << "code " << code;
    }
  }
}

}  // namespace
