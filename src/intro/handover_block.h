#pragma once

#include <cstdint>

#include "pc/program_loader.h"

namespace intro {

// The display facts handed to the next program: 14 bytes, little-endian, in this order.
struct HandoverBlock {
  std::int16_t graphicsWidth = 0;   // pixel columns of bestMode; 0 when it is 0
  std::int16_t graphicsHeight = 0;  // pixel rows of bestMode; 0 when it is 0
  float bestMode = 0;               // best display mode accepted: 12, 11, 10, 9, 2 or 0
  std::int16_t adapterBits = 0;     // bits 4-5 of the BIOS equipment byte
  std::int16_t presetA = 0;         // always 1
  std::int16_t presetB = 0;         // always 67

  pc::HandoverBytes toBytes() const;
  static HandoverBlock fromBytes(const pc::HandoverBytes& bytes);
  bool operator==(const HandoverBlock&) const = default;
};

}  // namespace intro
