#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/lz77_store.h"

namespace picture {

// Bits as deflate packs them: from each byte's lowest bit on.
class BitWriter {
 public:
  void put(std::uint32_t value, int bits);
  // A Huffman code: its first bit is its highest.
  void putCode(std::uint32_t code, int length);
  // Pads the last byte with zero bits.
  void alignToByte();
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 8;  // bits used of the last byte
};

// Literals and matches [from, to) of the store as one deflate block with the codes they
// need (its tree sent in the fewest bits), or deflate's fixed codes where those come out
// shorter, or the bytes as they are where coding would not make them shorter.
void writeBlock(const ZopfliLZ77Store& store, std::size_t from, std::size_t to, bool final,
                BitWriter& out);

}  // namespace picture
