#include "host/terminal_style.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::ColourDepth;
using host::StyleMap;
using host::TerminalCell;
using host::TerminalColour;
using host::TerminalStyle;

TerminalColour ansi(int index) {
  return TerminalColour::palette(index);
}

TEST(TerminalStyle, ColourAttributesInEachDepth) {
  struct Case {
    ColourDepth depth;
    bool boldBrightens;
    std::uint8_t attr;
    TerminalStyle want;
  };
  const Case cases[] = {
      // ANSI numbers red 1 and blue 4, where the PC has blue 1 and red 4.
      {ColourDepth::Colours16, true, 0x14, {.fg = ansi(1), .bg = ansi(4)}},
      {ColourDepth::Colours16, true, 0x1E, {.fg = ansi(11), .bg = ansi(4)}},  // yellow
      {ColourDepth::Colours16, true, 0xC3, {.fg = ansi(6), .bg = ansi(1), .blink = true}},
      // Eight colours: bright as bold where that brightens, the dark colour otherwise.
      {ColourDepth::Colours8, true, 0x1E, {.fg = ansi(3), .bg = ansi(4), .bold = true}},
      {ColourDepth::Colours8, true, 0x16, {.fg = ansi(3), .bg = ansi(4)}},
      {ColourDepth::Colours8, false, 0x1E, {.fg = ansi(3), .bg = ansi(4)}},
      // The nearest of xterm's cube: 255,85,85 -> 255,95,95 (203), 170,85,0 -> 175,95,0 (130).
      {ColourDepth::Colours256, true, 0x6C, {.fg = ansi(203), .bg = ansi(130)}},
      {ColourDepth::TrueColour,
       true,
       0x6C,
       {.fg = TerminalColour::direct({0xFF, 0x55, 0x55}),
        .bg = TerminalColour::direct({0xAA, 0x55, 0x00})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.attr) + " depth " +
                 std::to_string(static_cast<int>(c.depth)));
    const StyleMap map({.depth = c.depth, .boldBrightens = c.boldBrightens});
    EXPECT_EQ(map.cell('x', c.attr, false), (TerminalCell{'x', c.want, true}));
  }
}

// Without colours, and for the monochrome classes without a phosphor, the attribute
// means what it means to a monochrome adapter.
TEST(TerminalStyle, AttributesAloneWhereColoursAreOff) {
  struct Case {
    std::uint8_t attr;
    TerminalCell want;
  };
  const Case cases[] = {
      {0x07, {'X', {}, true}},
      {0x0F, {'X', {.bold = true}, true}},
      {0x01, {'X', {.underline = true}, true}},
      {0x09, {'X', {.bold = true, .underline = true}, true}},
      {0x70, {'X', {.reverse = true}, true}},
      {0x87, {'X', {.blink = true}, true}},
      {0x00, {' ', {}, true}},  // hidden: a blank
      {0x88, {' ', {}, true}},
      {0x17, {'X', {}, true}},
  };
  const StyleMap noColours({.depth = ColourDepth::Monochrome});
  const StyleMap colours({.depth = ColourDepth::TrueColour});
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.attr));
    EXPECT_EQ(noColours.cell('X', c.attr, false), c.want);
    EXPECT_EQ(noColours.cell('X', c.attr, true), c.want);
    EXPECT_EQ(colours.cell('X', c.attr, true), c.want);
  }
  EXPECT_EQ(noColours.border(4, false), (TerminalCell{' ', {}, true}));
}

TEST(TerminalStyle, TheBorderIsItsColourOnAColourMonitor) {
  const StyleMap map({.depth = ColourDepth::Colours16});
  // Light red (PC 12) is ANSI bright red (9).
  EXPECT_EQ(map.border(12, false), (TerminalCell{' ', {.fg = ansi(7), .bg = ansi(9)}, true}));
  const StyleMap eight({.depth = ColourDepth::Colours8});
  EXPECT_EQ(eight.border(12, false), (TerminalCell{' ', {.fg = ansi(7), .bg = ansi(1)}, true}));
}

TEST(TerminalStyle, NearestPcColour) {
  EXPECT_EQ(host::nearestPcColour({0xAA, 0x55, 0x00}), 6);
  EXPECT_EQ(host::nearestPcColour({0xAA, 0x75, 0x00}), 6);   // amber's normal level: brown
  EXPECT_EQ(host::nearestPcColour({0xFF, 0xB0, 0x00}), 14);  // amber's bright: yellow
  EXPECT_EQ(host::nearestPcColour({0x00, 0xAA, 0x00}), 2);
}

}  // namespace
