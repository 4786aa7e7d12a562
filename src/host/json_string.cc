#include "host/json_string.h"

#include <cstdio>

#include "console/utf8.h"

namespace host {

namespace {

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
    } else if (std::size_t length = 0; console::decodeUtf8(bytes, i, length)) {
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
