#pragma once

#include <cstdint>
#include <span>

namespace pc {

// CRC-32 as zlib's crc32 computes it (the reflected polynomial 0xEDB88320, all bits inverted
// before and after), continued from `crc` (0 to start). The GLX file's payload checksum and
// the PNG chunk checksum; the one implementation of both builds, the browser's included.
std::uint32_t crc32Of(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace pc
