#pragma once

#include <cstdint>
#include <vector>

namespace picture {

// When the compressor starts a fresh string table once all 4096 codes are in use: at once
// (judgeCodes 0, as most GIF writers do), or only when the last `judgeCodes` codes written
// with the full table took more bits a pixel than the codes before it filled. A short
// window adapts to a picture whose content changes; a long one keeps a table that still
// compresses well on large, repetitive (enlarged) pictures.
struct LzwClear {
  int judgeCodes = 0;
};
inline constexpr LzwClear kClearWhenFull{0};

// The pixels (indices below 2^codeBits) as GIF's variable-length LZW codes packed into bytes,
// from the first clear code to the end code, without the data blocks' length bytes. Code
// sizes start at codeBits + 1 (codeBits at least 2) and grow up to 12 bits.
std::vector<std::uint8_t> lzwCompress(const std::vector<std::uint8_t>& pixels, int codeBits,
                                      LzwClear clear);

}  // namespace picture
