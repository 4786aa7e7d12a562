#include "host/json_string.h"

#include <cstdio>

namespace host {

namespace {

bool inRange(std::string_view s, std::size_t i, unsigned lo, unsigned hi) {
  if (i >= s.size()) return false;
  const auto b = static_cast<unsigned char>(s[i]);
  return b >= lo && b <= hi;
}

// Length of the well-formed UTF-8 sequence of two or more bytes at `i`; 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF are not well-formed).
std::size_t multiByteLength(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  unsigned lo = 0x80, hi = 0xBF;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (!inRange(s, i + 1, lo, hi)) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!inRange(s, i + k, 0x80, 0xBF)) return 0;
  }
  return length;
}

void appendAscii(std::string& out, unsigned char b) {
  if (b == '"' || b == '\\') {
    out += '\\';
    out += static_cast<char>(b);
  } else if (b < 0x20 || b == 0x7F) {
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04x", b);
    out += escape;
  } else {
    out += static_cast<char>(b);
  }
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      appendAscii(out, b);
      ++i;
    } else if (const std::size_t length = multiByteLength(bytes, i); length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += "\\ufffd";
      ++i;
    }
  }
  out += '"';
  return out;
}

}  // namespace host
