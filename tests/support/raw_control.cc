/*
 * Walks a message one UTF-8 character at a time and describes the first one that a terminal would
 * obey or that would reorder text. The result gives the kind, the code and the byte offset, and is
 * empty when the whole message passes.
 */
#include "support/raw_control.h"

#include <cstdint>
#include <cstdio>

#include "console/utf8.h"

namespace testing_support {

namespace {

std::string at(std::size_t offset, const char* what, char32_t code) {
  char text[96];
  std::snprintf(text, sizeof text, "%s U+%04X at byte %zu", what, static_cast<unsigned>(code),
                offset);
  return text;
}

}  // namespace

std::string findRawControl(std::string_view message) {
  for (std::size_t i = 0; i < message.size();) {
    const auto byte = static_cast<std::uint8_t>(message[i]);
    // The line feed is the one C0 control let through; tab and carriage return are reported.
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return at(i, "control", byte);
    std::size_t length = 0;
    const auto code = console::decodeUtf8(message, i, length);
    if (!code) return at(i, "byte that is not UTF-8:", byte);
    // C1 is tested on the decoded character, because the byte 0x9B is also the second half of
    // U+00DB (C3 9B), an ordinary letter.
    if (*code >= 0x80 && *code <= 0x9F) return at(i, "C1 control", *code);
    const bool bidirectional = *code == 0x061C || *code == 0x200E || *code == 0x200F ||
                               (*code >= 0x202A && *code <= 0x202E) ||
                               (*code >= 0x2066 && *code <= 0x2069);
    if (bidirectional) return at(i, "bidirectional control", *code);
    i += length;
  }
  return {};
}

}  // namespace testing_support
