/*
 * Checks how a colour depth is chosen from NO_COLOR, COLORTERM and a terminal type, and how PC
 * colours 0 to 15 become SGR parameters at each depth that has colour. The inputs are passed as
 * arguments and the tests share no state, so their order does not matter. The expected parameters
 * are bare, without the escape and the final m, and the flag is true for a background.
 */
#include "host/colour_depth.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::ColourDepth;

// A null string stands for an unset variable, which is distinct from one set to "".
struct DepthCase {
  const char* noColor;
  const char* colorTerm;
  bool addressesCursor;
  int colours;
  ColourDepth want;
};

TEST(ColourDepth, FollowsNoColorThenColortermOnACursorAddressingTypeThenTerminfo) {
  const DepthCase cases[] = {
      {"1", "truecolor", true, 256, ColourDepth::Monochrome},
      {"", nullptr, true, 8, ColourDepth::Colours8},
      {nullptr, "truecolor", true, 8, ColourDepth::TrueColour},
      {nullptr, "24bit", true, 0, ColourDepth::TrueColour},
      // COLORTERM does not raise a type that cannot address the cursor (dumb).
      {nullptr, "truecolor", false, 0, ColourDepth::Monochrome},
      {nullptr, "yes", true, 256, ColourDepth::Colours256},
      {nullptr, nullptr, true, 16, ColourDepth::Colours16},
      {nullptr, nullptr, true, 88, ColourDepth::Colours16},
      {nullptr, nullptr, true, 8, ColourDepth::Colours8},
      {nullptr, nullptr, true, 0, ColourDepth::Monochrome},
      {nullptr, nullptr, true, 2, ColourDepth::Monochrome},
  };
  for (const auto& c : cases) {
    // The null checks matter: appending a null pointer to a std::string is undefined. "-" tells an
    // unset noColor from an empty one.
    SCOPED_TRACE(std::to_string(c.colours) + " colours " + (c.colorTerm ? c.colorTerm : "") + " " +
                 (c.noColor ? c.noColor : "-"));
    host::TerminalType type;
    type.addressesCursor = c.addressesCursor;
    type.colours = c.colours;
    EXPECT_EQ(host::colourDepthFor(c.noColor, c.colorTerm, type), c.want);
  }
}

// An empty NO_COLOR counts as unset here too.
TEST(ColourDepth, PicturesWithoutATerminalGetExactColoursUnlessNoColor) {
  EXPECT_EQ(host::exactColourDepth(nullptr), ColourDepth::TrueColour);
  EXPECT_EQ(host::exactColourDepth(""), ColourDepth::TrueColour);
  EXPECT_EQ(host::exactColourDepth("1"), ColourDepth::Monochrome);
}

TEST(ColourDepth, EightColoursHaveNoBrightOnes) {
  // 12 loses its bright bit: 12 - 8 = 4, PC red, is ANSI 1, so 30 + 1 = 31.
  EXPECT_EQ(host::colours8Params(4, false), "31");
  EXPECT_EQ(host::colours8Params(12, false), "31");
  EXPECT_EQ(host::colours8Params(9, true), "44");
}

// PC numbers hold blue in bit 0 and red in bit 2, ANSI the reverse, so 1 and 4 trade places, as do
// 3 and 6.
TEST(ColourDepth, SixteenColoursSwapPcBitOrderToAnsi) {
  const std::pair<int, int> pcToAnsi[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6},
                                          {4, 1}, {5, 5}, {6, 3}, {7, 7}};
  for (const auto& [pc, ansi] : pcToAnsi) {
    EXPECT_EQ(host::ansiColourNumber(pc), ansi) << "PC colour " << pc;
    EXPECT_EQ(host::ansiColourNumber(pc + 8), ansi) << "PC colour " << pc + 8;
  }
  EXPECT_EQ(host::colours16Params(4, false), "31");
  EXPECT_EQ(host::colours16Params(1, true), "44");
  // Bright colours count from 90, or 100 for a background: 14 - 8 = 6 is ANSI 3, giving 93.
  EXPECT_EQ(host::colours16Params(14, false), "93");
  EXPECT_EQ(host::colours16Params(9, true), "104");
}

TEST(ColourDepth, PicksTheNearestXterm256Colour) {
  EXPECT_EQ(host::colours256Params(0, false), "38;5;16");
  // Cube index: 16 + 36 * 3 + 6 * 0 + 0 = 124, since 175 is level 3.
  EXPECT_EQ(host::colours256Params(4, true), "48;5;124");    // 170,0,0 -> 175,0,0
  // Greys start at 232 in steps of 10: 232 + (168 - 8) / 10 = 248.
  EXPECT_EQ(host::colours256Params(7, false), "38;5;248");   // grey 168 beats cube 175
  EXPECT_EQ(host::colours256Params(8, false), "38;5;240");   // grey 88
  EXPECT_EQ(host::colours256Params(14, false), "38;5;227");  // 255,255,95
  EXPECT_EQ(host::colours256Params(15, true), "48;5;231");
  // Every PC colour, by the xterm palette's cube (0, 95, 135, 175, 215, 255 a channel) and
  // its greys (8, 18, ... 238).
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(host::colours256Params(c, false), "38;5;" + std::to_string(nearest[c])) << c;
  }
}

TEST(ColourDepth, TrueColourIsThePaletteExactly) {
  // PC colour 6 is brown: its green is 85, not 170.
  EXPECT_EQ(host::trueColourParams(6, false), "38;2;170;85;0");
  EXPECT_EQ(host::trueColourParams(9, true), "48;2;85;85;255");
}

}  // namespace
