/*
 * Checks the byte form of intro::HandoverBlock in both directions, from fields to 14 bytes and
 * from bytes back to an equal block.
 */
#include "intro/handover_block.h"

#include <gtest/gtest.h>

namespace {

TEST(HandoverBlock, VgaBlockIsFourteenLittleEndianBytes) {
  intro::HandoverBlock block;
  block.graphicsWidth = 640;
  block.graphicsHeight = 480;
  block.bestMode = 12;
  block.adapterBits = 0;
  block.presetA = 1;
  block.presetB = 67;
  // Width 640 is 0x0280, stored as 80 02; the float 12.0 is 0x41400000, stored as 00 00 40 41.
  const pc::HandoverBytes expected{0x80, 0x02, 0xE0, 0x01, 0x00, 0x00, 0x40,
                                   0x41, 0x00, 0x00, 0x01, 0x00, 0x43, 0x00};
  EXPECT_EQ(block.toBytes(), expected);
  EXPECT_EQ(intro::HandoverBlock::fromBytes(expected), block);
}

TEST(HandoverBlock, NegativeFieldsRoundTrip) {
  intro::HandoverBlock block;
  block.graphicsWidth = -1;
  block.presetB = -32768;
  block.bestMode = -0.5f;
  const auto bytes = block.toBytes();
  EXPECT_EQ(bytes[0], 0xFF);
  // -32768 is 0x8000, so its high byte, the last of the block, is 0x80.
  EXPECT_EQ(bytes[13], 0x80);
  EXPECT_EQ(intro::HandoverBlock::fromBytes(bytes), block);
}

}  // namespace
