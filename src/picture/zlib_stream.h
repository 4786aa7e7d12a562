#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

// Up to this much data (an unenlarged screen) is compressed by one call of zopfli over the
// whole of it; more is cut into pieces compressed side by side.
inline constexpr std::size_t kZopfliWholeBytes = 200000;
// The passes zopflipng gives a picture: more find a few bytes more, in time that grows
// with them.
inline constexpr int kZopfliFullPasses = 15;

// How hard zopfli works on some data: its passes, and for data beyond kZopfliWholeBytes the
// size of the pieces compressed side by side on `threads` threads (each piece's window
// still holds the 32 KiB before it).
struct ZopfliEffort {
  int passes = kZopfliFullPasses;
  std::size_t pieceBytes = 256 * 1024;
  std::size_t threads = 1;
  bool operator==(const ZopfliEffort&) const = default;
};

// The data as a zlib stream by zopfli: up to kZopfliWholeBytes exactly what its own zlib
// compression gives with `effort.passes`; larger data as one deflate stream of pieces.
// Throws std::bad_alloc when a piece's output cannot be held.
std::vector<std::uint8_t> zopfliZlibStream(const std::vector<std::uint8_t>& data,
                                           const ZopfliEffort& effort);

// The data as a zlib stream by zlib at `level` (its best by default); std::bad_alloc when
// zlib has no memory.
std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& data, int level = 9);

}  // namespace picture
