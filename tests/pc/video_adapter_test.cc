/*
 * Checks the simulated video adapter: its starting state, text pages, cell writes, scrolling, mode
 * switches and the notices it sends to observers. Rows and columns count from 1. Writes go to the
 * active page, while observers hear only about the visible one, so tests that use both set them
 * with setPages first. The last test covers the option names of the display classes.
 */
#include "pc/video_adapter.h"

#include <gtest/gtest.h>

#include "pc/display_class.h"

namespace {

// Counts what an observer is told.
struct CountingObserver : pc::ScreenObserver {
  // Separate counters keep a single cell write apart from a repaint of the whole screen, which a
  // page flip must report as one notice.
  void cellChanged(const pc::VideoAdapter&, int, int) override { ++cells; }
  void screenChanged(const pc::VideoAdapter&) override { ++screens; }
  void borderChanged(const pc::VideoAdapter&) override { ++borders; }
  int cells = 0, screens = 0, borders = 0;
};

TEST(VideoAdapter, StartsInTheClassesTextModeWithTheCursorShown) {
  using M = pc::HardwareMode;
  for (auto [cls, mode] : {std::pair{pc::DisplayClass::Vga, M::Text80},
                           {pc::DisplayClass::Cga, M::Text80},
                           {pc::DisplayClass::Mda, M::MonoText},
                           {pc::DisplayClass::Hercules, M::MonoText},
                           {pc::DisplayClass::EgaMono, M::MonoText}}) {
    pc::VideoAdapter video(cls);
    EXPECT_EQ(video.hardwareMode(), mode);
    EXPECT_TRUE(video.isTextMode());
    EXPECT_TRUE(video.cursorVisible());
    // The far corner stands for the whole blank page: a space in attribute 0x07.
    EXPECT_EQ(video.cell(25, 80), (pc::Cell{' ', 0x07}));
  }
}

TEST(VideoAdapter, ObserversSeeOnlyChangesOfTheVisiblePage) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  CountingObserver seen;
  video.addObserver(&seen);
  video.setCell(1, 1, {'a', 0x1E});
  video.setCell(1, 1, {'a', 0x1E});  // no change, no news
  EXPECT_EQ(seen.cells, 1);

  video.setPages(1, 0);  // write to page 1 while page 0 shows
  video.setCell(2, 2, {'b', 0x07});
  EXPECT_EQ(seen.cells, 1);
  EXPECT_EQ(video.visibleCell(2, 2).ch, ' ');
  video.setPages(1, 1);  // the flip repaints
  // The count is 1 after two setPages calls, so changing only the page written to sent no notice.
  EXPECT_EQ(seen.screens, 1);
  EXPECT_EQ(video.visibleCell(2, 2).ch, 'b');

  video.setBorder(3);
  video.setBorder(3);
  // The second call sets the same colour and must stay silent, as an unchanged cell does.
  EXPECT_EQ(seen.borders, 1);
  video.removeObserver(&seen);
  // A real change on the visible page, so the unchanged count can only come from the removal.
  video.setCell(3, 3, {'c', 7});
  EXPECT_EQ(seen.cells, 1);
}

TEST(VideoAdapter, AModeSwitchBlanksEveryPageAndHidesTheCursor) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  // Page 3 is both written and shown, to prove that the switch clears more than page 0.
  video.setPages(3, 3);
  video.setCell(5, 5, {'x', 0x4F});
  video.setBorder(2);
  video.setHardwareMode(pc::HardwareMode::Vga640x480);
  EXPECT_EQ(video.activePage(), 0);
  // The mode switch went back to page 0, so page 3 must be selected again before its cell can be
  // read.
  video.setPages(3, 3);
  EXPECT_EQ(video.cell(5, 5), (pc::Cell{' ', 0x07}));
  EXPECT_EQ(video.border(), 0);
  EXPECT_FALSE(video.cursorVisible());
  EXPECT_FALSE(video.isTextMode());
  EXPECT_EQ(video.graphicsResolution()->height, 480);
}

TEST(VideoAdapter, ScrollMovesRowsUpAndBlanksTheLastInTheFillAttribute) {
  pc::VideoAdapter video(pc::DisplayClass::Vga);
  // Row r starts with the r-th letter, from 'A' in row 1 to 'Y' in row 25, so each letter tells
  // which row it came from.
  for (int r = 1; r <= 25; ++r) video.setCell(r, 1, {static_cast<std::uint8_t>('A' + r - 1), 7});
  video.scrollUp(1, 24, 0x4F);
  EXPECT_EQ(video.cell(1, 1).ch, 'B');
  // 'X' stood in row 24, the last of the scrolled range, and moves up one; row 25 lies outside the
  // range and keeps its 'Y'.
  EXPECT_EQ(video.cell(23, 1).ch, 'X');
  EXPECT_EQ(video.cell(24, 1), (pc::Cell{' ', 0x4F}));
  EXPECT_EQ(video.cell(25, 1).ch, 'Y');
}

TEST(DisplayClassNames, EveryClassHasItsOptionName) {
  for (auto name : {"vga", "mcga", "ega", "ega-mono", "cga", "hercules", "mda"}) {
    const auto cls = pc::parseClassName(name);
    // Stops the test before the next line dereferences an empty result.
    ASSERT_TRUE(cls) << name;
    EXPECT_EQ(pc::className(*cls), name);
  }
  // Names are matched exactly, in lower case, and an empty name is no class.
  EXPECT_FALSE(pc::parseClassName("VGA"));
  EXPECT_FALSE(pc::parseClassName(""));
}

}  // namespace
