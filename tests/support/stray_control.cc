#include "support/stray_control.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "console/utf8.h"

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
    // Cursor shown or hidden, autowrap, the cursor's blink (xterm's cnorm), the cursor's
    // shape (linux's civis and cnorm).
    known = ((params == "25" || params == "7" || params == "12") &&
             (finalByte == 'h' || finalByte == 'l')) ||
            ((params == "0" || params == "1") && finalByte == 'c');
  } else if (params == "34" && (finalByte == 'h' || finalByte == 'l')) {
    known = true;  // the cursor's visibility mode of screen's and tmux's cnorm
  } else if (finalByte == 'm') {
    known = true;
  } else if (finalByte == 'H') {
    known = separators <= 1;
  } else if (finalByte == 'C' || finalByte == 'D' || finalByte == 'G' || finalByte == 'J' ||
             finalByte == 'K' || finalByte == 'b') {
    known = separators == 0;
  } else if (finalByte == 't') {
    known = separators == 2 && params.starts_with("8;");  // the window-size request
  }
  return known ? end + 1 - at : 0;
}

// The questions of the query burst, written once at the start: kitty's graphics query,
// XTVERSION, the cell size, XTSMGRAPHICS's largest sixel picture, DECRQM of synchronized
// output, DA2 and DA1.
std::size_t querySequenceLength(std::string_view bytes, std::size_t at) {
  for (const std::string_view query :
       {std::string_view("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"),
        std::string_view("\x1b[>0q"), std::string_view("\x1b[16t"),
        std::string_view("\x1b[?2;1;0S"), std::string_view("\x1b[?2026$p"),
        std::string_view("\x1b[>c"), std::string_view("\x1b[c")}) {
    if (bytes.substr(at, query.size()) == query) return query.size();
  }
  return 0;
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
      const std::size_t length =
          std::max(viewSequenceLength(bytes, at), querySequenceLength(bytes, at));
      if (length == 0) return describe(bytes, at, "escape sequence the view does not write");
      at += length;
      continue;
    }
    std::size_t length = 0;
    const std::optional<char32_t> decoded = console::decodeUtf8(bytes, at, length);
    if (!decoded) return describe(bytes, at, "byte that is not UTF-8");
    const char32_t code = *decoded;
    const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
    // CR and LF move to the next line, BS is the one-column move left of most types (cub1).
    if (control && code != '\r' && code != '\n' && code != '\b') {
      return describe(bytes, at, "control character");
    }
    at += length;
  }
  return {};
}

}  // namespace testing_support
