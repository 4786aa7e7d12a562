/*
 * Pins each monitor's dark, normal and bright levels to exact RGB values and its name to a round
 * trip through monitorName and parseMonitorName. The palette test then requires screenPalette to
 * return those same levels in the same order for monochrome classes, so the kMono constants work
 * as indices into either.
 */
#include "render/monitor.h"

#include <gtest/gtest.h>

#include "render/rasterizer.h"

namespace {

using render::Monitor;
using render::Rgb;

TEST(Monitor, EachMonitorHasItsDocumentedLevels) {
  struct Case {
    Monitor monitor;
    const char* name;
    Rgb normal, bright;
  };
  const Case cases[] = {
      {Monitor::Green, "green", {0x00, 0xAA, 0x00}, {0x55, 0xFF, 0x55}},
      {Monitor::Amber, "amber", {0xAA, 0x75, 0x00}, {0xFF, 0xB0, 0x00}},
      {Monitor::White, "white", {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    const auto& levels = render::monochromeLevels(c.monitor);
    EXPECT_EQ(levels[render::kMonoDark], (Rgb{0, 0, 0})) << c.name;
    EXPECT_EQ(levels[render::kMonoNormal], c.normal) << c.name;
    EXPECT_EQ(levels[render::kMonoBright], c.bright) << c.name;
    EXPECT_EQ(render::monitorName(c.monitor), c.name);
    EXPECT_EQ(render::parseMonitorName(c.name), c.monitor);
  }
  // Names match exactly: an unlisted colour gives nullopt, and so does a listed one with a capital
  // letter.
  EXPECT_EQ(render::parseMonitorName("blue"), std::nullopt);
  EXPECT_EQ(render::parseMonitorName("Green"), std::nullopt);
}

// The monitor is the phosphor of the monochrome classes; colour classes keep the PC's 16.
TEST(Monitor, OnlyMonochromeClassesShowIt) {
  for (const auto cls :
       {pc::DisplayClass::Mda, pc::DisplayClass::Hercules, pc::DisplayClass::EgaMono}) {
    const auto& amber = render::monochromeLevels(Monitor::Amber);
    EXPECT_EQ(render::screenPalette(cls, Monitor::Amber),
              std::vector<Rgb>(amber.begin(), amber.end()));
  }
  for (const auto cls : {pc::DisplayClass::Vga, pc::DisplayClass::Mcga, pc::DisplayClass::EgaColour,
                         pc::DisplayClass::Cga}) {
    // Amber must have no effect here; a palette that took it up would differ from kPcPalette.
    EXPECT_EQ(render::screenPalette(cls, Monitor::Amber),
              std::vector<Rgb>(render::kPcPalette.begin(), render::kPcPalette.end()));
  }
}

}  // namespace
