#include "host/colour_depth.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using host::ColourDepth;

struct DepthCase {
  const char* noColor;
  const char* colorTerm;
  const char* term;
  std::optional<int> terminfoColours;
  ColourDepth want;
};

TEST(ColourDepth, FollowsNoColorThenColortermThenTerminfoThenTheTerminalName) {
  const DepthCase cases[] = {
      {"1", "truecolor", "xterm-256color", 256, ColourDepth::Monochrome},
      {"", nullptr, "xterm", 8, ColourDepth::Colours16},
      {nullptr, "truecolor", "xterm", 8, ColourDepth::TrueColour},
      {nullptr, "24bit", "dumb", 0, ColourDepth::TrueColour},
      {nullptr, "yes", "xterm", 256, ColourDepth::Colours256},
      {nullptr, nullptr, "xterm", 16, ColourDepth::Colours16},
      {nullptr, nullptr, "vt100", 0, ColourDepth::Monochrome},
      {nullptr, nullptr, "vt52", 2, ColourDepth::Monochrome},
      // Unknown to terminfo: the name decides.
      {nullptr, nullptr, "foo-256color", std::nullopt, ColourDepth::Colours256},
      {nullptr, nullptr, "foo", std::nullopt, ColourDepth::Colours16},
      {nullptr, nullptr, "dumb", std::nullopt, ColourDepth::Monochrome},
      {nullptr, nullptr, nullptr, std::nullopt, ColourDepth::Monochrome},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "(no TERM)") + " " +
                 (c.colorTerm ? c.colorTerm : "") + " " + (c.noColor ? c.noColor : "-"));
    EXPECT_EQ(host::colourDepthFor(c.noColor, c.colorTerm, c.term, c.terminfoColours), c.want);
  }
}

TEST(ColourDepth, AsksTerminfoAboutKnownTerminals) {
  EXPECT_EQ(host::detectColourDepth(nullptr, nullptr, "dumb"), ColourDepth::Monochrome);
  EXPECT_EQ(host::detectColourDepth(nullptr, nullptr, "xterm-256color"), ColourDepth::Colours256);
  EXPECT_EQ(host::detectColourDepth(nullptr, nullptr, "no-such-terminal"), ColourDepth::Colours16);
}

TEST(ColourDepth, SixteenColoursSwapPcBitOrderToAnsi) {
  const std::pair<int, int> pcToAnsi[] = {{0, 0}, {1, 4}, {2, 2}, {3, 6},
                                          {4, 1}, {5, 5}, {6, 3}, {7, 7}};
  for (const auto& [pc, ansi] : pcToAnsi) {
    EXPECT_EQ(host::ansiColourNumber(pc), ansi) << "PC colour " << pc;
    EXPECT_EQ(host::ansiColourNumber(pc + 8), ansi) << "PC colour " << pc + 8;
  }
  EXPECT_EQ(host::colours16Params(4, false), "31");
  EXPECT_EQ(host::colours16Params(1, true), "44");
  EXPECT_EQ(host::colours16Params(14, false), "93");
  EXPECT_EQ(host::colours16Params(9, true), "104");
}

TEST(ColourDepth, PicksTheNearestXterm256Colour) {
  EXPECT_EQ(host::colours256Params(0, false), "38;5;16");
  EXPECT_EQ(host::colours256Params(4, true), "48;5;124");    // 170,0,0 -> 175,0,0
  EXPECT_EQ(host::colours256Params(7, false), "38;5;248");   // grey 168 beats cube 175
  EXPECT_EQ(host::colours256Params(8, false), "38;5;240");   // grey 88
  EXPECT_EQ(host::colours256Params(14, false), "38;5;227");  // 255,255,95
  EXPECT_EQ(host::colours256Params(15, true), "48;5;231");
}

TEST(ColourDepth, TrueColourIsThePaletteExactly) {
  EXPECT_EQ(host::trueColourParams(6, false), "38;2;170;85;0");
  EXPECT_EQ(host::trueColourParams(9, true), "48;2;85;85;255");
}

}  // namespace
