/*
 * Checks how a panel layout string is read and how the panel is drawn on an emulated text screen.
 * The first tests call the field and layout readers alone. The others go through a fixture that
 * draws on a test machine and compares the screen, cell by cell, with a copy taken before drawing.
 * They also check the colour and cursor the console is left with, and the error number a bad
 * layout raises.
 */
#include "intro/framed_panel.h"

#include <gtest/gtest.h>

#include "console/runtime_error.h"
#include "intro/title_screen.h"
#include "support/test_pc.h"

namespace {

using testing_support::TestPc;

TEST(PanelField, ReadsANumberFromTwoCharacters) {
  struct Case {
    std::string field;
    float value;
  };
  const Case cases[] = {
      {"02", 2},  {"00", 0}, {"5.", 5}, {"7S", 7}, {"4 ", 4}, {".5", 0.5f}, {"-3", -3},
      {"", 0},    {"-", 0},  {"+", 0},  {".", 0},  {"S", 0},  {" 9", 9},    {"\t8", 8},
      {"\n1", 1}, {"+6", 6}, {"1-", 1}, {"..", 0}, {"-.", 0}, {"99", 99},   {"x1", 0},
  };
  for (const auto& c : cases) {
    // The added ",rest" puts a comma inside the two characters read when a field is shorter than
    // two: "-" is read as "-,", which must give 0.
    EXPECT_EQ(intro::readPanelField(c.field + ",rest", 1), c.value) << '"' << c.field << '"';
  }
  EXPECT_EQ(intro::readPanelField("12", 2), 2);  // the text ends inside the field
  EXPECT_EQ(intro::readPanelField("12", 4), 0);  // and before it
}

TEST(PanelField, TheShadowFlagIsACapitalSAsTheLastCharacter) {
  // The order is x1, x2, y1, y2, fg, bg: both columns come before both rows.
  const auto first = intro::readPanelLayout("13,69,02,22,11,12,S");
  EXPECT_EQ(first.x1, 13);
  EXPECT_EQ(first.x2, 69);
  EXPECT_EQ(first.y1, 2);
  EXPECT_EQ(first.y2, 22);
  EXPECT_EQ(first.fg, 11);
  EXPECT_EQ(first.bg, 12);
  EXPECT_TRUE(first.shadow);
  EXPECT_FALSE(intro::readPanelLayout("28,54,13,20,15,12").shadow);
  EXPECT_FALSE(intro::readPanelLayout("28,54,13,20,15,12,s").shadow);
  // The S counts wherever the string ends, even inside the bg field. That field is then "1S", so
  // the background reads as 1.
  const auto seventeen = intro::readPanelLayout("28,54,13,20,15,1S");
  EXPECT_TRUE(seventeen.shadow);
  EXPECT_EQ(seventeen.bg, 1);
  // Fields past the end of the string read as 0, so this layout has colour 0 on 0.
  const auto positionsOnly = intro::readPanelLayout("10,20,05,12");
  EXPECT_EQ(positionsOnly.fg, 0);
  EXPECT_EQ(positionsOnly.bg, 0);
  EXPECT_FALSE(positionsOnly.shadow);
}

class DrawPanelTest : public ::testing::Test {
 protected:
  DrawPanelTest() : state(pc.runtime) {}
  pc::VideoAdapter& video() { return pc.machine.video; }
  console::TextConsole& con() { return pc.runtime.console; }
  // Fills the screen with a pattern of characters in attribute 0x1E.
  void patternScreen() {
    // Cells next to each other in a row or column get different letters, so a character written
    // one place off shows up in the comparisons.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        video().setCell(r, c, {static_cast<std::uint8_t>('a' + (r + c) % 26), 0x1E});
  }
  // Gives the number of the runtime error that drawing raises, or 0 if it raises none. Whatever
  // was drawn before the error stays on the screen for the test to look at.
  int error(const std::string& layout) {
    try {
      intro::drawPanel(state, layout);
    } catch (const console::RuntimeError& e) {
      return e.number();
    }
    return 0;
  }

  // Must stay declared before state, which is constructed from pc.runtime: members are built in
  // declaration order.
  TestPc pc;
  intro::Intro state;
};

TEST_F(DrawPanelTest, TheIntrosFirstPanelWithItsShadow) {
  patternScreen();
  const auto before = video().visiblePage();
  intro::drawPanel(state, "13,69,02,22,11,12,S");
  int shadow = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const auto cell = video().cell(r, c);
      const bool frame = r >= 2 && r <= 22 && c >= 13 && c <= 69;
      // The shadow is two columns wide to the right, starting one row below the top, and one row
      // high below, starting two columns in from x1.
      const bool inShadow =
          (r >= 3 && r <= 22 && (c == 70 || c == 71)) || (r == 23 && c >= 15 && c <= 71);
      if (frame) {
        // Foreground 11 is 0xB, and background 12 keeps only its low three bits, 4, which gives
        // 0x4B.
        EXPECT_EQ(cell.attr, 0x4B) << r << "," << c;
      } else if (inShadow) {
        ++shadow;
        // The shadow recolours a cell and keeps its character.
        EXPECT_EQ(cell, (pc::Cell{before[(r - 1) * 80 + c - 1].ch, 0x08})) << r << "," << c;
      } else {
        EXPECT_EQ(cell, before[(r - 1) * 80 + c - 1]) << r << "," << c;
      }
    }
  }
  // Rows 3 to 22 have two cells each, 40, and row 23 has columns 15 to 71, 57 more.
  EXPECT_EQ(shadow, 97);
  // 201, 205, 187, 186, 200 and 188 are the double-line frame characters of code page 437.
  EXPECT_EQ(video().cell(2, 13).ch, 201);
  EXPECT_EQ(video().cell(2, 40).ch, 205);
  EXPECT_EQ(video().cell(2, 69).ch, 187);
  EXPECT_EQ(video().cell(10, 13).ch, 186);
  EXPECT_EQ(video().cell(10, 14).ch, ' ');
  EXPECT_EQ(video().cell(10, 69).ch, 186);
  EXPECT_EQ(video().cell(22, 13).ch, 200);
  EXPECT_EQ(video().cell(22, 69).ch, 188);
  EXPECT_EQ(con().attribute(), 0x08);
  EXPECT_EQ(con().cursorRow(), 23);
  // One past the last shadow cell, which is at column 71 of row 23.
  EXPECT_EQ(con().cursorCol(), 72);
}

TEST_F(DrawPanelTest, TheCopyWarningPanelHasNoShadowAndLeavesItsColour) {
  patternScreen();
  const auto before = video().visiblePage();
  intro::drawPanel(state, "28,54,13,20,15,12");
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (r >= 13 && r <= 20 && c >= 28 && c <= 54) {
        EXPECT_EQ(video().cell(r, c).attr, 0x4F);
      } else {
        EXPECT_EQ(video().cell(r, c), before[(r - 1) * 80 + c - 1]) << r << "," << c;
      }
    }
  }
  EXPECT_EQ(video().cell(16, 29).ch, ' ');
  EXPECT_EQ(con().attribute(), 0x4F);
  EXPECT_EQ(con().cursorRow(), 20);
  // Without a shadow the last cell written is the lower right corner, at column 54.
  EXPECT_EQ(con().cursorCol(), 55);
}

TEST_F(DrawPanelTest, NarrowFlatAndUpsideDownPanels) {
  // n is the number of columns between the two sides, x2 - x1 - 1.
  intro::drawPanel(state, "10,11,05,08,07,01");  // n = 0
  EXPECT_EQ(video().cell(5, 10).ch, 201);
  EXPECT_EQ(video().cell(5, 11).ch, 187);
  EXPECT_EQ(video().cell(6, 10).ch, 186);
  EXPECT_EQ(video().cell(6, 11).ch, 186);
  EXPECT_EQ(video().cell(8, 11).ch, 188);

  intro::drawPanel(state, "30,40,12,12,07,01");  // bottom replaces top on one row
  EXPECT_EQ(video().cell(12, 30).ch, 200);
  EXPECT_EQ(video().cell(11, 30).ch, ' ');

  intro::drawPanel(state, "50,60,18,15,07,01");  // bottom above top
  EXPECT_EQ(video().cell(18, 50).ch, 201);
  EXPECT_EQ(video().cell(15, 50).ch, 200);
  EXPECT_EQ(video().cell(16, 50).ch, ' ');

  intro::drawPanel(state, "60,70,02,03,07,01,S");  // no middle rows: shadow on row 3 only
  EXPECT_EQ(video().cell(2, 71).attr, 0x07);
  EXPECT_EQ(video().cell(3, 71).attr, 0x08);
  EXPECT_EQ(video().cell(4, 62).attr, 0x08);
}

TEST_F(DrawPanelTest, BadLayoutsAreError5AtTheFirstStepThatUsesThem) {
  patternScreen();
  const auto before = video().visiblePage();
  // Here n is 19 - 20 - 1 = -2.
  EXPECT_EQ(error("20,19,05,10,07,01"), 5);  // n below zero
  EXPECT_EQ(error("10,20,05,10,32,01"), 5);  // fg out of range
  EXPECT_EQ(error("10,20,05,10,07,16"), 5);  // bg out of range
  EXPECT_EQ(error("10,20,05,10,-1,01"), 5);
  EXPECT_EQ(video().visiblePage(), before);    // nothing drawn
  // The shadow reaches x2 + 2 = 81. This layout and the next come after the unchanged-screen
  // check, which doesn't cover them.
  EXPECT_EQ(error("10,79,05,10,07,01,S"), 5);  // shadow beyond column 80
  EXPECT_EQ(error("10,20,05,25,07,01,S"), 5);  // shadow below row 25
  EXPECT_EQ(error("00,20,05,10,07,01"), 5);
}

TEST_F(DrawPanelTest, ALayoutEndingBeforeY2DrawsTheTopRowAndFails) {
  patternScreen();
  // y2 reads as 0. The top row needs only y1, so it is drawn before the missing row number
  // matters.
  EXPECT_EQ(error("10,20,05"), 5);
  EXPECT_EQ(video().cell(5, 10), (pc::Cell{201, 0x00}));  // colour 0 on 0
  EXPECT_EQ(video().cell(6, 10).ch, 'a' + (6 + 10) % 26);
}

TEST_F(DrawPanelTest, ShadowCellsHoldingControlCodesActWhenRewritten) {
  patternScreen();
  // Column 21 is the second shadow column of a panel that ends at column 19, and row 6 is its
  // first shadow row.
  video().setCell(6, 21, {12, 0x1E});  // a form feed under the shadow
  intro::drawPanel(state, "10,19,05,08,07,01,S");
  EXPECT_EQ(video().cell(1, 1).attr, 0x08);  // the screen was blanked in 8 on 0
}

}  // namespace
