#include "support/glx_file.h"

#include <span>

#include "console/glx_format.h"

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
  putLittleEndian(file, console::crc32Of(bytes), 4);
  return file.append(payload);
}

}  // namespace testing_support
