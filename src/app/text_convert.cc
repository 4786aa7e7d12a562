#include "app/text_convert.h"

#include <cstdint>
#include <cstdio>

#include "console/text_console.h"
#include "host/utf8.h"
#include "pc/code_page_437.h"

namespace app {

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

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
    const auto c = host::decodeUtf8(utf8, at, length);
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
