/*
 * Runs the colour choices on plain values, so the results don't depend on the environment or
 * terminfo of the machine. The first tests pass NO_COLOR, COLORTERM and a hand-filled TerminalType
 * to colourDepthFor, and one takes the depth for pictures made without a terminal. The last two
 * check how PC colour numbers become ANSI and xterm ones.
 */
#include "host/ask/colour_depth.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::ColourDepth;

// A null pointer stands for an unset variable and "" for one set to nothing. An empty NO_COLOR
// does not turn colours off.
struct DepthCase {
  const char* noColor;
  const char* colorTerm;
  bool addressesCursor;
  int colours;
  ColourDepth want;
};

TEST(ColourDepth, FollowsNoColorThenColortermOnACursorAddressingTypeThenTerminfo) {
  // A colour count between two depths takes the lower one: 88 gives sixteen colours, and 2 gives
  // monochrome.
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
    // Null pointers are replaced first, because appending a null char pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::to_string(c.colours) + " colours " + (c.colorTerm ? c.colorTerm : "") + " " +
                 (c.noColor ? c.noColor : "-"));
    host::TerminalType type;
    type.addressesCursor = c.addressesCursor;
    type.colours = c.colours;
    EXPECT_EQ(host::colourDepthFor(c.noColor, c.colorTerm, type), c.want);
  }
}

// An 8-colour type in a terminal that has sixteen gets them; one terminfo gives no colours
// keeps none, and NO_COLOR still wins.
TEST(ColourDepth, SixteenColoursRaiseOnlyAnEightColourType) {
  host::TerminalType eight;
  eight.addressesCursor = true;
  eight.colours = 8;
  host::TerminalType none = eight;
  none.colours = 0;
  EXPECT_EQ(host::colourDepthFor(nullptr, nullptr, eight, true), ColourDepth::Colours16);
  EXPECT_EQ(host::colourDepthFor(nullptr, nullptr, eight, false), ColourDepth::Colours8);
  EXPECT_EQ(host::colourDepthFor(nullptr, nullptr, none, true), ColourDepth::Monochrome);
  EXPECT_EQ(host::colourDepthFor("1", nullptr, eight, true), ColourDepth::Monochrome);
}

TEST(ColourDepth, PicturesWithoutATerminalGetExactColoursUnlessNoColor) {
  EXPECT_EQ(host::exactColourDepth(nullptr), ColourDepth::TrueColour);
  EXPECT_EQ(host::exactColourDepth(""), ColourDepth::TrueColour);
  EXPECT_EQ(host::exactColourDepth("1"), ColourDepth::Monochrome);
}

TEST(ColourDepth, AnsiNumbersSwapThePcsBitOrder) {
  const std::pair<int, int> pcToAnsi[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6},
                                          {4, 1}, {5, 5}, {6, 3}, {7, 7}};
  // PC numbers hold blue in bit 0 and red in bit 2, ANSI numbers the reverse, so 3 (011) becomes 6
  // (110) while 2 and 5 stay as they are.
  for (const auto& [pc, ansi] : pcToAnsi) {
    EXPECT_EQ(host::ansiColourNumber(pc), ansi) << "PC colour " << pc;
    // The bright half maps to the same eight numbers: 9 gives 4, just as 1 does. Brightness has to
    // be carried some other way.
    EXPECT_EQ(host::ansiColourNumber(pc + 8), ansi) << "PC colour " << pc + 8;
  }
}

TEST(ColourDepth, PicksTheNearestXterm256Colour) {
  const std::pair<int, int> nearest[] = {
      {0, 16},   {4, 124},  // 170,0,0 -> 175,0,0
      {7, 248},             // grey 168 beats cube 175
      {8, 240},             // grey 88
      {14, 227},            // 255,255,95
      {15, 231},
  };
  for (const auto& [pc, xterm] : nearest) {
    EXPECT_EQ(host::nearestXterm256(render::kPcPalette[pc]), xterm) << "PC colour " << pc;
  }
  // Every PC colour, by the xterm palette's cube (0, 95, 135, 175, 215, 255 a channel) and
  // its greys (8, 18, ... 238).
  const int all[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // A cube entry is 16 + 36r + 6g + b, with levels from 0 to 5. PC colour 6 expects 130 = 16 +
  // 36*3 + 6*1, which is 175,95,0. Greys start at 232, so 240 is 8 + 10*8 = 88.
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(host::nearestXterm256(render::kPcPalette[static_cast<std::size_t>(c)]), all[c]) << c;
  }
}

}  // namespace
