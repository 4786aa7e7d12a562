/*
 * Plays the intro on simulated machines of different display classes and checks what it leaves
 * behind: the screen, the pauses, the cursor, the handover bytes and the error report. Most tests
 * build a TestPc, pass it with a text to runWholeIntro, then read both the returned outcome and
 * the machine's own state. The last test skips the full run and draws the title screen directly,
 * once from each starting row. Whole screens are dumped to text and compared with golden files.
 */
#include "support/intro_run.h"

#include <gtest/gtest.h>

#include "intro/title_screen.h"
#include "support/files.h"
#include "support/screen_dump.h"

namespace {

using pc::DisplayClass;
using testing_support::compareGolden;
using testing_support::dumpScreen;
using testing_support::goldenFile;
using testing_support::runWholeIntro;
using testing_support::sampleIntroText;
using testing_support::TestPc;

// Holds for a finished run whatever the text or display class, so the screen cases share it; the
// empty text must give the same pauses as the sample.
void expectFinished(TestPc& pc, const testing_support::IntroOutcome& outcome) {
  EXPECT_TRUE(outcome.handedOver);
  EXPECT_EQ(outcome.pauses, (std::vector<int>{18, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1, 36, 36}));
  // The clock advances only by the pauses: 18 + 9 + 9 + 8 * 1 + 36 + 36 = 116 ticks.
  EXPECT_EQ(pc.clock.tickCount(), 116u);
  EXPECT_EQ(pc.runtime.console.cursorRow(), 20);
  EXPECT_EQ(pc.runtime.console.cursorCol(), 1);
  // Only the low three bits of background 12 remain, which is 4, so the byte is 4 * 16 + 15 =
  // 0x4F.
  EXPECT_EQ(pc.runtime.console.attribute(), 0x4F);  // 15 on 12
}

// Each finished screen against its golden file: 25 rows of glyphs, 25 of attributes.
TEST(FinishedScreen, MatchesItsGoldenFile) {
  struct Case {
    const char* golden;
    DisplayClass cls;
    std::string text;
  };
  const Case cases[] = {
      {"finished_vga", DisplayClass::Vga, sampleIntroText()},
      {"finished_ega_mono", DisplayClass::EgaMono, sampleIntroText()},
      {"finished_empty_text", DisplayClass::Vga, ""},
      {"finished_edge_cases", DisplayClass::Vga, goldenFile("k7_edge_cases.asc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    TestPc pc(c.cls);
    const auto outcome = runWholeIntro(pc, c.text);
    expectFinished(pc, outcome);
    // compareGolden returns text that is empty on a match, so comparing it with "" puts the
    // difference into the failure message.
    EXPECT_EQ(compareGolden(c.golden, dumpScreen(pc.machine.video)), "");
  }
}

// The monochrome EGA shows the title bar and the footer bright.
TEST(FinishedScreen, EgaMonoHasTheBrightTitleAndNotice) {
  TestPc pc(DisplayClass::EgaMono);
  runWholeIntro(pc, sampleIntroText());
  EXPECT_EQ(pc.machine.video.cell(1, 29).attr, 0x1F);
  EXPECT_EQ(pc.machine.video.cell(25, 4).attr, 0x1F);
}

// Bytes 4 to 7 hold the best mode as a little-endian float: 11.0 is 0x41300000, giving 00 00 30 41
// for Mcga. The text-only Mda keeps zeros for both sizes and the mode.
TEST(HandOver, TheBlockOfEveryDisplayClass) {
  struct Case {
    DisplayClass cls;
    pc::HandoverBytes bytes;
  };
  // clang-format off
  const Case cases[] = {
      {DisplayClass::Vga, {0x80, 0x02, 0xE0, 0x01, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x01, 0x00, 0x43, 0x00}},
      {DisplayClass::Mcga, {0x80, 0x02, 0xE0, 0x01, 0x00, 0x00, 0x30, 0x41, 0x02, 0x00, 0x01, 0x00, 0x43, 0x00}},
      {DisplayClass::EgaMono, {0x80, 0x02, 0x5E, 0x01, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x01, 0x00, 0x43, 0x00}},
      {DisplayClass::EgaColour, {0x80, 0x02, 0x5E, 0x01, 0x00, 0x00, 0x10, 0x41, 0x00, 0x00, 0x01, 0x00, 0x43, 0x00}},
      {DisplayClass::Cga, {0x80, 0x02, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x40, 0x02, 0x00, 0x01, 0x00, 0x43, 0x00}},
      {DisplayClass::Hercules, {0xD0, 0x02, 0x5C, 0x01, 0x00, 0x00, 0x00, 0x40, 0x03, 0x00, 0x01, 0x00, 0x43, 0x00}},
      {DisplayClass::Mda, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x43, 0x00}},
  };
  // clang-format on
  for (const auto& c : cases) {
    TestPc pc(c.cls);
    const auto outcome = runWholeIntro(pc, "hallo\r\n");
    // Must stop the test here on failure, because the next lines dereference started.
    ASSERT_TRUE(outcome.started) << pc::className(c.cls);
    EXPECT_EQ(outcome.started->handover, c.bytes) << pc::className(c.cls);
    EXPECT_EQ(outcome.started->name, "MAIN.GLX");
  }
}

TEST(HandOver, AMissingIntroTextEndsTheRunWithError53BeforeAnythingIsDrawn) {
  TestPc pc(DisplayClass::Vga);
  const auto outcome = runWholeIntro(pc, std::nullopt);
  EXPECT_EQ(outcome.error, 53);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // program counter's value open.
  EXPECT_EQ(outcome.reportLine.rfind("Error 53  at pgm-ctr: ", 0), 0u) << outcome.reportLine;
  EXPECT_TRUE(outcome.pauses.empty());
  // A blank in attribute 0x07 is what a fresh text screen holds, so the top left cell shows that
  // nothing was drawn there.
  EXPECT_EQ(pc.machine.video.cell(1, 1), (pc::Cell{' ', 0x07}));
}

// Memory that runs out anywhere in the run is the run-time's error 7, reported like any
// other, not an exception that escapes the run.
TEST(HandOver, MemoryRunningOutEndsTheRunWithError7AndItsReportLine) {
  TestPc pc(DisplayClass::Vga);
  pc.loader.allocationFails = true;
  const auto outcome = runWholeIntro(pc, "hallo\r\n");
  EXPECT_FALSE(outcome.handedOver);
  EXPECT_EQ(outcome.error, 7);
  EXPECT_EQ(outcome.reportLine.rfind("Error 7  at pgm-ctr: ", 0), 0u) << outcome.reportLine;
}

TEST(TitleScreen, OnAMonochromeDisplayItComesOutTheSameFromAnyRow) {
  std::string reference;
  for (int row = 1; row <= 25; ++row) {
    TestPc pc(DisplayClass::Mda);
    auto& video = pc.machine.video;
    // Each row is filled with the last digit of its number, so row 7 holds '7' and row 12 holds
    // '2'. Rows left over or scrolled by the drawing then show up in the dump.
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        video.setCell(r, c, {static_cast<std::uint8_t>('0' + r % 10), 0x70});
    pc.runtime.console.locate(row, 1);
    intro::Intro state(pc.runtime);
    intro::drawTitleScreen(state);
    const std::string screen = dumpScreen(video);
    // Only row 1 is held against the golden file; the later rows are compared with that first
    // dump, which ties them to the same file.
    if (row == 1) {
      reference = screen;
      EXPECT_EQ(compareGolden("title_screen", screen), "");
    } else {
      EXPECT_EQ(screen, reference) << "bands started on row " << row;
    }
    EXPECT_EQ(pc.runtime.console.cursorRow(), 25);
    EXPECT_EQ(pc.runtime.console.cursorCol(), 78);
  }
}

}  // namespace
