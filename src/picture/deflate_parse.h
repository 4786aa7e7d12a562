#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/lz77_store.h"

namespace picture {

// A part of the data that becomes one deflate block: [start, end).
struct BlockRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

// For each block, the literals and matches that cost the fewest bits under the block's own
// codes, found in `passes` passes: each finds the cheapest path through the block under
// the codes the previous pass's symbols would get (the first pass under a quick greedy
// parse's), and once that settles, under codes shaken a little, to leave a local best.
// Matches reach back into the 32 KiB before a block.
//
// Each pass's search is cut into pieces of a fixed size that run side by side on the
// machine's threads, every piece under the codes of its whole block, so a block of any
// size takes about the time of one piece on a machine with the cores. A match never
// crosses from one piece into the next, which costs a few bits a piece; the pieces do
// not depend on the machine, so neither does the result.
// `workers` threads search (the machine's when 0).
std::vector<Lz77Store> parseBlocks(const std::vector<std::uint8_t>& data,
                                   const std::vector<BlockRange>& blocks, int passes,
                                   std::size_t workers = 0);

}  // namespace picture
