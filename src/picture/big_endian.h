#pragma once

#include <cstdint>
#include <vector>

namespace picture {

// Append `value` as four bytes, most significant first: the byte order of PNG's lengths,
// sizes and checksums and of the zlib stream's Adler-32 trailer.
inline void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace picture
