/*
 * Runs attribute bytes through decodeMonoAttribute and compares whole MonoStyle values, so a flag
 * set by mistake fails just as a missing one does.
 */
#include "render/mono_attribute.h"

#include <gtest/gtest.h>

namespace {

using render::MonoStyle;

// In these rows bit 7 gives blink and bit 3 bright, whatever the rest is. The other bits pick the
// style: 0x00 hides and 0x70 reverses, but 0x71 underlines without reversing.
TEST(MonoAttribute, DecodesAsTheMonochromeAdapterDoes) {
  struct Case {
    std::uint8_t attr;
    MonoStyle style;
  };
  // hidden, reverse, underline, bright, blink
  const Case cases[] = {
      {0x00, {true, false, false, false, false}},  {0x08, {true, false, false, true, false}},
      {0x80, {true, false, false, false, true}},   {0x70, {false, true, false, false, false}},
      {0x78, {false, true, false, true, false}},   {0xF0, {false, true, false, false, true}},
      {0x01, {false, false, true, false, false}},  {0x09, {false, false, true, true, false}},
      {0x31, {false, false, true, false, false}},  {0x71, {false, false, true, false, false}},
      {0x07, {false, false, false, false, false}}, {0x0F, {false, false, false, true, false}},
      {0x1F, {false, false, false, true, false}},  {0x87, {false, false, false, false, true}},
      {0x40, {false, false, false, false, false}}, {0x4B, {false, false, false, true, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render::decodeMonoAttribute(c.attr), c.style) << std::hex << int{c.attr};
  }
}

}  // namespace
