#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Code page 437 as the PC's screen showed it. The table is generated at build time from
// scripts/cp437.py, the mapping the build scripts use too.
namespace pc {

// The UTF-8 form of the character a code shows: codes 1-31 and 127 as their pictures,
// never as control characters; code 0 as a space.
std::string_view glyphUtf8(std::uint8_t code);

// The Unicode character a code shows (code 0: a space).
char32_t glyphCharacter(std::uint8_t code);

// The code that shows a Unicode character; nothing when no code shows it. A space is
// code 32.
std::optional<std::uint8_t> codeForGlyph(char32_t glyph);

}  // namespace pc
