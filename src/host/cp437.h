#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The UTF-8 form of a code page 437 character as the PC showed it: codes 1-31 and 127 as
// their pictures, never as control characters; code 0 as a space.
std::string_view glyphUtf8(std::uint8_t code);

// The code page 437 code of a Unicode character, as the PC shows it; nothing when the
// character has no such glyph (tests read golden screens with it).
int codeForGlyph(char32_t glyph);

}  // namespace host
