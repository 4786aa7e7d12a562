#include "render/cell_ink.h"

#include <gtest/gtest.h>

#include "render/monitor.h"

namespace {

using render::CellInk;
using render::kMonoBright;
using render::kMonoDark;
using render::kMonoNormal;

TEST(CellInk, ColourAttributesSplitIntoForegroundAndBackground) {
  struct Case {
    std::uint8_t attr;
    CellInk ink;
  };
  const Case cases[] = {
      {0x07, {7, 0, false}},       {0x1E, {14, 1, false}},
      {0x4F, {15, 4, false}},      {0x9E, {14, 1, false, true}},  // blinking: colours as without
      {0xF0, {0, 7, false, true}},  // bit 7 is blink, not a bright background
      {0x01, {1, 0, false}},        // blue, never underlined in colour
  };
  for (const auto& c : cases) EXPECT_EQ(render::cellInk(c.attr, false), c.ink) << int(c.attr);
}

TEST(CellInk, MonochromeAttributesUseTheGreenLevels) {
  struct Case {
    std::uint8_t attr;
    CellInk ink;
  };
  const Case cases[] = {
      {0x07, {kMonoNormal, kMonoDark, false}},
      {0x0F, {kMonoBright, kMonoDark, false}},
      {0x87, {kMonoNormal, kMonoDark, false, true}},  // blinking: levels as without
      {0x01, {kMonoNormal, kMonoDark, true}},         // underline
      {0x09, {kMonoBright, kMonoDark, true}},
      {0x70, {kMonoDark, kMonoNormal, false}},  // reverse
      {0x78, {kMonoDark, kMonoNormal, false}},
      {0x00, {kMonoDark, kMonoDark, false}},  // hidden
      {0x08, {kMonoDark, kMonoDark, false}},
      {0x1F, {kMonoBright, kMonoDark, false}},  // background bits other than reverse: normal
  };
  for (const auto& c : cases) EXPECT_EQ(render::cellInk(c.attr, true), c.ink) << int(c.attr);
}

}  // namespace
