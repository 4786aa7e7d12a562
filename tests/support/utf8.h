#pragma once

#include <string>

namespace testing_support {

// Appends the UTF-8 form of a character of the Basic Multilingual Plane.
inline void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

inline std::string utf8Of(char32_t code) {
  std::string out;
  appendUtf8(out, code);
  return out;
}

}  // namespace testing_support
