#include "app/text_convert.h"

#include <cstdint>
#include <cstdio>

#include "console/control_codes.h"
#include "console/shown_text.h"
#include "console/text.h"
#include "console/utf8.h"
#include "pc/code_page_437.h"

namespace app {

namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
// The longest UTF-8 sequence: fewer bytes than this at a piece's end may be cut off.
constexpr std::size_t kLongestSequence = 4;

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The character itself in brackets after its number, where a message may show it as it is;
// nothing for one that would be an escape (a C1 control, a bidirectional override).
std::string besideItsNumber(std::string_view glyph) {
  const std::string shown = console::shownText(glyph);
  return shown == glyph ? " (" + shown + ")" : std::string();
}

bool isContinuation(char byte) {
  return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

std::string place(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

}  // namespace

void Refusals::add(std::size_t line, std::size_t column, const std::string& why) {
  if (++count_ > kShown) return;
  if (!text_.empty()) text_ += "\n";
  text_ += place(line, column) + why;
}

void Refusals::stop(std::size_t line, std::size_t column, const std::string& why) {
  stop_ = place(line, column) + why;
}

std::string Refusals::text() const {
  std::string all = text_;
  if (count_ > kShown) all += "\n" + std::to_string(count_ - kShown) + " more characters refused";
  if (!stop_.empty()) all += (all.empty() ? "" : "\n") + stop_;
  return all;
}

void TextConverter::feed(std::string_view piece, std::string* out) {
  if (stopped_) return;
  if (held_.empty()) {
    convert(piece, false, out);
    return;
  }
  const std::string joined = std::move(held_) + std::string(piece);
  held_.clear();
  convert(joined, false, out);
}

void TextConverter::finish(std::string* out) {
  if (stopped_) return;
  const std::string rest = std::move(held_);
  held_.clear();
  convert(rest, true, out);
}

void TextConverter::refuse(const std::string& why) {
  refusals_.add(line_, column_, why);
}

// Converts `bytes`; unless `last`, a few bytes at the end that the next piece may complete
// are held back.
void TextConverter::convert(std::string_view bytes, bool last, std::string* out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (skipping_ && isContinuation(bytes[at])) {
      ++at;
      continue;
    }
    skipping_ = false;
    if (!last && bytes.size() - at < kLongestSequence) {
      held_.assign(bytes.substr(at));
      return;
    }
    std::size_t length = 0;
    const auto c = console::decodeUtf8(bytes, at, length);
    const bool first = !started_;
    started_ = true;
    if (c && (*c == U'\n' || (*c == U'\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n'))) {
      if (!refusals_.any()) *out += "\r\n";
      at += *c == U'\r' ? 2 : 1;
      ++line_;
      column_ = 0;
      continue;
    }
    at += c ? length : 1;
    if (c && *c == kByteOrderMark && first) continue;  // an editor's mark, not part of the text
    if (++column_ > console::kMaxTextLength) {
      // The run-time reads a line of at most kMaxTextLength characters; a longer one is its
      // error 15. Whatever follows does not matter then, and an endless one never ends.
      refusals_.stop(line_, column_,
                     "the line goes on past " + std::to_string(console::kMaxTextLength) +
                         " characters, more than the intro reads (error 15)");
      stopped_ = true;
      return;
    }
    if (!c) {
      refuse("not UTF-8");
      skipping_ = true;  // on past the bad sequence: the continuation bytes after it
      continue;
    }
    const std::string_view glyph = bytes.substr(at - length, length);
    std::optional<std::uint8_t> code;
    if (*c == U'\t') {
      code = '\t';
    } else if (*c < 0x20 || *c == 0x7F) {
      refuse("control character " + codePoint(*c) + " is not converted");
    } else if (!(code = pc::codeForGlyph(*c))) {
      refuse(codePoint(*c) + besideItsNumber(glyph) + " has no code page 437 character");
    } else if (console::actsAsControl(*code)) {
      refuse(console::shownText(glyph) + " is code " + std::to_string(*code) +
             ", which the console acts on instead of showing");
      code.reset();
    }
    if (code && !refusals_.any()) out->push_back(static_cast<char>(*code));
  }
}

std::optional<std::string> codePage437Text(std::string_view utf8, std::string* err) {
  TextConverter converter;
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  converter.feed(utf8, &out);
  converter.finish(&out);
  if (converter.refusals().any()) {
    *err = converter.refusals().text();
    return std::nullopt;
  }
  return out;
}

}  // namespace app
