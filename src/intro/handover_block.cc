/*
 * Converts the display facts to and from bytes at fixed offsets; toBytes and fromBytes must agree
 * on each offset, or a block does not survive the round trip.
 */
#include "intro/handover_block.h"

#include "pc/bit_cast.h"

namespace intro {

namespace {

void put16(pc::HandoverBytes& out, int at, std::int16_t v) {
  // The unsigned form keeps the bit pattern of negative values: -2 becomes FE FF.
  const auto u = static_cast<std::uint16_t>(v);
  out[at] = static_cast<std::uint8_t>(u);
  out[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

std::int16_t get16(const pc::HandoverBytes& in, int at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8)));
}

}  // namespace

pc::HandoverBytes HandoverBlock::toBytes() const {
  pc::HandoverBytes out{};
  put16(out, 0, graphicsWidth);
  put16(out, 2, graphicsHeight);
  // The float travels as its raw bits: 12 is 0x41400000, so bytes 4 to 7 hold 00 00 40 41.
  const auto mode = pc::bitCast<std::uint32_t>(bestMode);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(mode >> (8 * i));
  put16(out, 8, adapterBits);
  put16(out, 10, presetA);
  put16(out, 12, presetB);
  return out;
}

HandoverBlock HandoverBlock::fromBytes(const pc::HandoverBytes& in) {
  HandoverBlock block;
  block.graphicsWidth = get16(in, 0);
  block.graphicsHeight = get16(in, 2);
  std::uint32_t mode = 0;
  for (int i = 0; i < 4; ++i) mode |= static_cast<std::uint32_t>(in[4 + i]) << (8 * i);
  block.bestMode = pc::bitCast<float>(mode);
  block.adapterBits = get16(in, 8);
  block.presetA = get16(in, 10);
  block.presetB = get16(in, 12);
  return block;
}

}  // namespace intro
