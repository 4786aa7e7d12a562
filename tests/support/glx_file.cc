/*
 * Builds program-file bytes in memory for tests: a 16-byte header followed by the payload, or a
 * bare 64-byte ELF header.
 */
#include "support/glx_file.h"

#include <span>

#include "console/glx_format.h"
#include "pc/crc32.h"

namespace testing_support {

namespace {

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i, value >>= 8) out.push_back(static_cast<char>(value & 0xFF));
}

}  // namespace

std::string glxFile(std::string_view payload, std::uint16_t compatibility, std::uint16_t flags) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
  std::string file = "GLX\x1a";
  putLittleEndian(file, compatibility, 2);
  putLittleEndian(file, flags, 2);
  putLittleEndian(file, static_cast<std::uint32_t>(payload.size()), 4);
  putLittleEndian(file, pc::crc32Of(bytes), 4);
  return file.append(payload);
}

std::string elfHeader(std::uint16_t machine) {
  // The literal is split after \x7f because a hex escape would otherwise take in the E as another
  // digit.
  std::string head =
      "\x7f"
      "ELF\x02\x01\x01";  // 64-bit, little-endian, version 1
  head.resize(16, '\0');
  // The explicit length keeps the zero byte, so the machine number lands at offset 18: 183 gives
  // B7 00.
  head += std::string("\x02\x00", 2);  // an executable
  head += static_cast<char>(machine & 0xff);
  head += static_cast<char>(machine >> 8);
  head.resize(64, '\0');
  return head;
}

}  // namespace testing_support
