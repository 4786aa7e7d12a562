#include "app/text_convert.h"

#include <cstdint>
#include <cstdio>

#include "console/control_codes.h"
#include "console/text.h"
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

// The refusals of one text, one line each; after the first few only their number.
class Refusals {
 public:
  void add(std::size_t line, std::size_t column, const std::string& why) {
    if (++count_ > kShown) return;
    if (!text_.empty()) text_ += "\n";
    text_ += "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why;
  }
  bool any() const { return count_ > 0; }
  std::string text() const {
    if (count_ <= kShown) return text_;
    return text_ + "\n" + std::to_string(count_ - kShown) + " more characters refused";
  }

 private:
  static constexpr std::size_t kShown = 20;
  std::string text_;
  std::size_t count_ = 0;
};

}  // namespace

std::optional<std::string> codePage437Text(std::string_view utf8, std::string* err) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  std::size_t line = 1;
  std::size_t column = 1;
  std::size_t length = 0;
  std::size_t lineStart = 0;
  Refusals refusals;
  // The run-time reads a line of at most kMaxTextLength characters; a longer one is its
  // error 15, so the first character past that is refused, once a line.
  const auto append = [&](char code) {
    out.push_back(code);
    if (out.size() - lineStart == console::kMaxTextLength + 1) {
      refusals.add(line, column,
                   "the line goes on past " + std::to_string(console::kMaxTextLength) +
                       " characters, more than the intro reads (error 15)");
    }
  };
  for (std::size_t at = 0; at < utf8.size(); at += length, ++column) {
    const auto c = host::decodeUtf8(utf8, at, length);
    if (!c) {
      refusals.add(line, column, "not UTF-8");
      // On past the bad sequence: its first byte and the continuation bytes after it.
      length = 1;
      while (at + length < utf8.size() &&
             (static_cast<std::uint8_t>(utf8[at + length]) & 0xC0) == 0x80) {
        ++length;
      }
      continue;
    }
    if (*c == U'\n' || (*c == U'\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n')) {
      out += "\r\n";
      lineStart = out.size();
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
      append('\t');
      continue;
    }
    const auto code = pc::codeForGlyph(*c);
    if (*c < 0x20 || *c == 0x7F) {
      refusals.add(line, column, "control character " + codePoint(*c) + " is not converted");
      continue;
    }
    if (!code) {
      refusals.add(line, column,
                   codePoint(*c) + " (" + std::string(utf8.substr(at, length)) +
                       ") has no code page 437 character");
      continue;
    }
    if (console::actsAsControl(*code)) {
      refusals.add(line, column,
                   std::string(utf8.substr(at, length)) + " is code " + std::to_string(*code) +
                       ", which the console acts on instead of showing");
      continue;
    }
    append(static_cast<char>(*code));
  }
  if (refusals.any()) {
    *err = refusals.text();
    return std::nullopt;
  }
  return out;
}

}  // namespace app
