#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The bytes of base64 `text` (the standard alphabet, padding ends it), decoded here rather
// than by the code under test.
inline std::vector<unsigned char> base64Decode(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> bytes;
  unsigned bits = 0;
  int held = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<unsigned char>((bits >> held) & 0xff));
    }
  }
  return bytes;
}

}  // namespace testing_support
