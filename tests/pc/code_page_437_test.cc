/*
 * Checks the mapping between code page 437 bytes and Unicode characters in both directions, and
 * that the UTF-8 form agrees with the character. Selected codes are compared with fixed glyphs,
 * then the full byte range is walked for control characters and for the way back.
 */
#include "pc/code_page_437.h"

#include <gtest/gtest.h>

#include "support/utf8.h"

namespace {

using testing_support::utf8Of;

TEST(CodePage437, ShowsCodesAsThePcDid) {
  const struct {
    std::uint8_t code;
    char32_t glyph;
  } cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
               {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x5C, U'\\'},
               {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'},
               {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
  for (const auto& c : cases) {
    EXPECT_EQ(pc::glyphCharacter(c.code), c.glyph) << int(c.code);
    EXPECT_EQ(pc::glyphUtf8(c.code), utf8Of(c.glyph)) << int(c.code);
  }
}

// A cell's character goes to the terminal as it is: none may be a control character.
TEST(CodePage437, NoCodeShowsAsAControlCharacter) {
  // The counter is an int because a std::uint8_t could never reach 256 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = pc::glyphCharacter(static_cast<std::uint8_t>(code));
    // Rules out 0x00 to 0x1F and 0x7F to 0x9F; U+00A0, the glyph of code 0xFF, lies just above and
    // passes.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << code;
    EXPECT_EQ(pc::glyphUtf8(static_cast<std::uint8_t>(code)), utf8Of(glyph)) << code;
  }
}

TEST(CodePage437, FindsTheCodeOfEveryCharacterItShows) {
  // Starts at 1 because code 0 shows as a space, and a space maps back to 0x20.
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(pc::codeForGlyph(pc::glyphCharacter(static_cast<std::uint8_t>(code))), code);
  }
  EXPECT_EQ(pc::codeForGlyph(U' '), 0x20);  // not code 0, which shows the same
  // Control characters have no code although bytes with the same values exist: byte 0x0A shows
  // U+25D9, so a line feed finds nothing.
  for (char32_t none : {U'\0', U'\x01', U'\n', U'\x7F', U'\u20AC', U'\uFFFD', U'\U0001F600'}) {
    EXPECT_FALSE(pc::codeForGlyph(none).has_value()) << std::hex << int(none);
  }
}

}  // namespace
