#include "host/draw/terminal_style.h"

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

// The monochrome classes on a terminal with colours: the phosphor's levels, black, normal
// (green 00AA00, amber AA7500) and bright (green 55FF55, amber FFB000).
TEST(TerminalStyle, MonochromeClassesInThePhosphorsColours) {
  using render::Monitor;
  const TerminalColour black = TerminalColour::direct({0, 0, 0});
  const TerminalColour green = TerminalColour::direct({0x00, 0xAA, 0x00});
  const TerminalColour lightGreen = TerminalColour::direct({0x55, 0xFF, 0x55});
  const TerminalColour amber = TerminalColour::direct({0xAA, 0x75, 0x00});
  const TerminalColour lightAmber = TerminalColour::direct({0xFF, 0xB0, 0x00});
  struct Case {
    Monitor monitor;
    ColourDepth depth;
    std::uint8_t attr;
    TerminalStyle want;
  };
  const Case cases[] = {
      {Monitor::Green, ColourDepth::TrueColour, 0x07, {.fg = green, .bg = black}},
      {Monitor::Green, ColourDepth::TrueColour, 0x0F, {.fg = lightGreen, .bg = black}},
      {Monitor::Green, ColourDepth::TrueColour, 0x70, {.fg = black, .bg = green}},  // reverse
      {Monitor::Green,
       ColourDepth::TrueColour,
       0x01,
       {.fg = green, .bg = black, .underline = true}},
      {Monitor::Green, ColourDepth::TrueColour, 0x00, {.fg = black, .bg = black}},  // hidden
      {Monitor::Green, ColourDepth::TrueColour, 0x87, {.fg = green, .bg = black, .blink = true}},
      {Monitor::Amber, ColourDepth::TrueColour, 0x07, {.fg = amber, .bg = black}},
      {Monitor::Amber,
       ColourDepth::TrueColour,
       0x09,
       {.fg = lightAmber, .bg = black, .underline = true}},
      // xterm's cube: 170 is nearest 175 (green 34), 85 and 255 are 95 and 255 (83).
      {Monitor::Green, ColourDepth::Colours256, 0x07, {.fg = ansi(34), .bg = ansi(16)}},
      {Monitor::Green, ColourDepth::Colours256, 0x0F, {.fg = ansi(83), .bg = ansi(16)}},
      // The PC's own green and light green, ANSI 2 and 10; with eight, bright as bold.
      {Monitor::Green, ColourDepth::Colours16, 0x0F, {.fg = ansi(10), .bg = ansi(0)}},
      {Monitor::Green, ColourDepth::Colours8, 0x0F, {.fg = ansi(2), .bg = ansi(0), .bold = true}},
      {Monitor::White, ColourDepth::Colours16, 0x70, {.fg = ansi(0), .bg = ansi(7)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.attr) + " depth " +
                 std::to_string(static_cast<int>(c.depth)));
    const StyleMap map({.depth = c.depth, .phosphor = c.monitor});
    EXPECT_EQ(map.cell('x', c.attr, true), (TerminalCell{'x', c.want, true}));
  }
  // The colour classes keep the PC's colours: light grey, not green.
  const StyleMap greenTrue({.depth = ColourDepth::TrueColour, .phosphor = Monitor::Green});
  EXPECT_EQ(greenTrue.cell('x', 0x07, false).style.fg, TerminalColour::direct({0xAA, 0xAA, 0xAA}));
  // A monochrome monitor shows no border: black all round.
  const StyleMap green16({.depth = ColourDepth::Colours16, .phosphor = Monitor::Green});
  EXPECT_EQ(green16.border(4, true).style.bg, ansi(0));
  // Without colours, attributes alone whatever the phosphor.
  const StyleMap none({.depth = ColourDepth::Monochrome, .phosphor = Monitor::Green});
  EXPECT_EQ(none.cell('x', 0x0F, true), (TerminalCell{'x', {.bold = true}, true}));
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
