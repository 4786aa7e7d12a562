#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

// The most data compressed in one piece, on one thread.
inline constexpr std::size_t kZopfliBandBytes = 256 * 1024;

// The data as a zlib stream (header, deflate, Adler-32) of the fewest bytes zopfli finds.
// Data larger than one band is compressed in bands on threads of their own, each band
// still matching against the 32 KiB before it, so a large picture takes about the time of
// a small one on a machine with the cores; the bands' blocks join bit for bit.
std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data);

}  // namespace picture
