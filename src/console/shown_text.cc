#include "console/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "console/utf8.h"

namespace console {

namespace {

constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

// The characters that reorder the text around them when a terminal shows it.
bool isBidirectionalControl(char32_t c) {
  return c == 0x061C                       // Arabic letter mark
         || c == 0x200E || c == 0x200F     // left-to-right and right-to-left marks
         || (c >= 0x202A && c <= 0x202E)   // embeddings, overrides and their end
         || (c >= 0x2066 && c <= 0x2069);  // isolates and their end
}

// The characters a terminal shows as nothing at all, or as a break in the line, with which a
// name can look like another or hide part of itself. The zero-width joiner and the
// variation selectors are left alone: they are parts of emoji, next to which they show.
bool isInvisible(char32_t c) {
  return c == 0x00AD                         // soft hyphen
         || c == 0x034F                      // combining grapheme joiner
         || c == 0x115F || c == 0x1160       // Hangul fillers
         || c == 0x17B4 || c == 0x17B5       // Khmer inherent vowels
         || c == 0x180E                      // Mongolian vowel separator
         || c == 0x200B || c == 0x200C       // zero-width space and non-joiner
         || c == 0x2028 || c == 0x2029       // line and paragraph separators
         || (c >= 0x2060 && c <= 0x2064)     // word joiner, invisible operators
         || (c >= 0x206A && c <= 0x206F)     // deprecated format characters
         || c == 0x3164 || c == 0xFFA0       // Hangul fillers
         || c == 0xFEFF                      // zero-width no-break space, byte order mark
         || (c >= 0xFFF9 && c <= 0xFFFB)     // interlinear annotation
         || (c >= 0x1D173 && c <= 0x1D17A)   // musical formatting
         || (c >= 0xE0000 && c <= 0xE007F);  // tags
}

bool isEscaped(char32_t c) {
  return c < 0x20 || c == kDelete || (c >= kFirstC1 && c <= kLastC1) || isBidirectionalControl(c) ||
         isInvisible(c);
}

void appendByteEscape(std::string& out, std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
  out += text;
}

// \uHHHH, or \UHHHHHHHH beyond the first 65,536 characters.
void appendCharacterEscape(std::string& out, char32_t c) {
  char text[12];
  std::snprintf(text, sizeof text, c > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(c));
  out += text;
}

}  // namespace

std::string shownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    const auto c = decodeUtf8(text, at, length);
    if (!c) {
      appendByteEscape(out, static_cast<std::uint8_t>(text[at]));
      ++at;
      continue;
    }
    if (*c == U'\\') {
      out += "\\\\";
    } else if (*c < 0x80 && isEscaped(*c)) {
      appendByteEscape(out, static_cast<std::uint8_t>(*c));
    } else if (isEscaped(*c)) {
      appendCharacterEscape(out, *c);
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace console
