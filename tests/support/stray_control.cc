#include "support/stray_control.h"

#include <cstdint>
#include <cstdio>

namespace testing_support {

namespace {

// The length of the CSI sequence at `at` when it is one the view writes, otherwise 0.
std::size_t viewSequenceLength(std::string_view bytes, std::size_t at) {
  if (bytes.substr(at, 2) != "\x1b[") return 0;
  std::size_t end = at + 2;
  const bool privateMode = end < bytes.size() && bytes[end] == '?';
  if (privateMode) ++end;
  const std::size_t paramsStart = end;
  int separators = 0;
  while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
    separators += bytes[end] == ';';
    ++end;
  }
  if (end == bytes.size()) return 0;
  const std::string_view params = bytes.substr(paramsStart, end - paramsStart);
  const char finalByte = bytes[end];
  bool known = false;
  if (privateMode) {
    known = (params == "25" || params == "7") && (finalByte == 'h' || finalByte == 'l');
  } else if (finalByte == 'm') {
    known = true;
  } else if (finalByte == 'H') {
    known = separators <= 1;
  } else if (finalByte == 'C' || finalByte == 'J') {
    known = separators == 0;
  } else if (finalByte == 't') {
    known = separators == 2 && params.starts_with("8;");  // the window-size request
  }
  return known ? end + 1 - at : 0;
}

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
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return 0;
  }
  code = b0 & (0x7F >> length);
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

std::string findStrayControl(std::string_view bytes, bool lineDrawing) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (lineDrawing && (bytes[at] == '\x0e' || bytes[at] == '\x0f')) {
      ++at;
      continue;
    }
    if (lineDrawing && (bytes.substr(at, 3) == "\x1b(0" || bytes.substr(at, 3) == "\x1b(B")) {
      at += 3;
      continue;
    }
    if (bytes[at] == '\x1b') {
      const std::size_t length = viewSequenceLength(bytes, at);
      if (length == 0) return describe(bytes, at, "escape sequence the view does not write");
      at += length;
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
