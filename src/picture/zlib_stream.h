#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

// Up to this much data (an unenlarged screen) is parsed block by block exactly as zopfli
// parses it, with 15 passes as zopflipng gives it, each block on a thread of its own.
inline constexpr std::size_t kZopfliWholeBytes = 200000;

// The data as a zlib stream (header, deflate, Adler-32) of the fewest bytes zopfli finds.
// The data is cut into blocks where zopfli would cut it; larger data has each block's
// search for its cheapest parse run on all the machine's threads at once (deflate_parse),
// so a large picture takes about the time of a small one on a machine with the cores.
std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data);

}  // namespace picture
