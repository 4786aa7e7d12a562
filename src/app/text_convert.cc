#include "app/text_convert.h"

#include <cstdint>
#include <cstdio>

#include "console/text_console.h"
#include "pc/code_page_437.h"

namespace app {

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

// The next character of a UTF-8 text, and how many bytes it takes; nothing when the bytes
// there are not UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF).
std::optional<char32_t> nextCharacter(std::string_view s, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[at + i]); };
  const std::uint8_t b0 = byte(0);
  if (b0 < 0x80) {
    length = 1;
    return b0;
  }
  char32_t c = 0;
  char32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

void refuse(std::string* err, std::size_t line, std::size_t column, const std::string& why) {
  *err = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why;
}

}  // namespace

std::optional<std::string> codePage437Text(std::string_view utf8, std::string* err) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t length = 0;
  for (std::size_t at = 0; at < utf8.size(); at += length, ++column) {
    const auto c = nextCharacter(utf8, at, length);
    if (!c) {
      refuse(err, line, column, "not UTF-8");
      return std::nullopt;
    }
    if (*c == U'\n' || (*c == U'\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n')) {
      out += "\r\n";
      length = *c == U'\r' ? 2 : 1;
      ++line;
      column = 0;
      continue;
    }
    if (*c == kByteOrderMark && at == 0) {
      column = 0;  // an editor's mark, not part of the text
      continue;
    }
    if (*c == U'\t') {
      out.push_back('\t');
      continue;
    }
    const auto code = pc::codeForGlyph(*c);
    if (*c < 0x20 || *c == 0x7F) {
      refuse(err, line, column, "control character " + codePoint(*c) + " is not converted");
      return std::nullopt;
    }
    if (!code) {
      refuse(err, line, column,
             codePoint(*c) + " (" + std::string(utf8.substr(at, length)) +
                 ") has no code page 437 character");
      return std::nullopt;
    }
    if (console::actsAsControl(*code)) {
      refuse(err, line, column,
             std::string(utf8.substr(at, length)) + " is code " + std::to_string(*code) +
                 ", which the console acts on instead of showing");
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*code));
  }
  return out;
}

}  // namespace app
