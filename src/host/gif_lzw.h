#pragma once

#include <cstdint>
#include <vector>

namespace host {

// When the compressor starts a fresh string table once all 4096 codes are in use.
enum class LzwClear {
  WhenFull,   // at once, as most GIF writers do
  WhenWorse,  // keep the full table while its codes still do as well as before it filled
};

// The pixels (indices below 2^codeBits) as GIF's variable-length LZW codes packed into bytes,
// from the first clear code to the end code, without the data blocks' length bytes. Code
// sizes start at codeBits + 1 (codeBits at least 2) and grow up to 12 bits.
std::vector<std::uint8_t> lzwCompress(const std::vector<std::uint8_t>& pixels, int codeBits,
                                      LzwClear clear);

}  // namespace host
