#include "support/stray_control.h"

#include <cstdint>
#include <cstdio>
#include <regex>

namespace testing_support {

namespace {

// The CSI sequences of the view, matched from the ESC on.
const std::regex kViewSequence(
    "\x1b\\[("
    "[0-9]*(;[0-9]+)?H|[0-9]*C|[0-9;]*m|[0-9]*J|\\?(25|7)[hl]"
    ")");

std::string describe(std::string_view bytes, std::size_t at, const std::string& what) {
  std::string shown;
  for (std::size_t i = at; i < bytes.size() && i < at + 16; ++i) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(bytes[i]));
    shown += hex;
  }
  return what + " at byte " + std::to_string(at) + ": " + shown;
}

// The length of the UTF-8 sequence at `at` and its code point; 0 when it is not valid.
std::size_t decodeUtf8(std::string_view bytes, std::size_t at, char32_t& code) {
  const auto b0 = static_cast<std::uint8_t>(bytes[at]);
  std::size_t length = 0;
  if (b0 < 0x80) {
    code = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) length = 2, code = b0 & 0x1F;
  else if ((b0 & 0xF0) == 0xE0) length = 3, code = b0 & 0x0F;
  else if ((b0 & 0xF8) == 0xF0) length = 4, code = b0 & 0x07;
  else return 0;
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms could hide a control character.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return code >= kSmallest[length] ? length : 0;
}

}  // namespace

std::string findStrayControl(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == '\x1b') {
      std::match_results<std::string_view::const_iterator> match;
      if (!std::regex_search(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), match,
                             kViewSequence, std::regex_constants::match_continuous)) {
        return describe(bytes, at, "escape sequence the view does not write");
      }
      at += static_cast<std::size_t>(match.length(0));
      continue;
    }
    char32_t code = 0;
    const std::size_t length = decodeUtf8(bytes, at, code);
    if (length == 0) return describe(bytes, at, "byte that is not UTF-8");
    const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
    if (control && code != '\r' && code != '\n') return describe(bytes, at, "control character");
    at += length;
  }
  return {};
}

}  // namespace testing_support
