#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

// Up to this much data is compressed by zopfli itself, on one thread, as zopflipng does it:
// in about a second, the size of an unenlarged screen.
inline constexpr std::size_t kZopfliWholeBytes = 200000;

// The data as a zlib stream (header, deflate, Adler-32) of the fewest bytes zopfli finds.
// Larger data is cut into blocks where zopfli would cut it, and each block's search for
// its cheapest parse runs on all the machine's threads at once (deflate_parse), so a large
// picture takes about the time of a small one on a machine with the cores.
std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data);

}  // namespace picture
