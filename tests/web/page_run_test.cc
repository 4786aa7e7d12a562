/*
 * Tests the intro as the web page runs it: a display class and a text go in, and out come the
 * still screens with their ticks, the end screen and either hand-over bytes or an error report.
 * The successful runs are checked for timing and against a run on the in-memory test PC. The
 * failing ones must give no hand-over and leave their report on the end screen.
 */
#include "web/page_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro/handover_block.h"
#include "support/files.h"
#include "support/intro_run.h"
#include "support/test_pc.h"

namespace {

using pc::DisplayClass;

// The length of each still in ticks, in the order shown.
std::vector<long> pausesOf(const web::PageRun& run) {
  std::vector<long> pauses;
  for (const auto& still : run.stills) pauses.push_back(still.endTick - still.startTick);
  return pauses;
}

// Rows count from 1, as on the screen, so row 1 starts at cell 0. The characters stay raw code
// page bytes, which is enough to find an ASCII report line.
std::string rowText(const pc::VideoAdapter::Page& cells, int row) {
  std::string text;
  for (int col = 0; col < pc::kColumns; ++col)
    text += static_cast<char>(cells[(row - 1) * pc::kColumns + col].ch);
  return text;
}

TEST(PageRun, TheBuiltInSampleIsTheDiskettesText) {
  EXPECT_EQ(web::sampleIntroText(), testing_support::sampleIntroText());
}

TEST(PageRun, TheSampleStandsStillAtTheIntrosTicksAndHandsOver) {
  const auto run = web::runOnPage(DisplayClass::Vga, std::string(web::sampleIntroText()));
  ASSERT_TRUE(run.handover);
  EXPECT_EQ(run.errorNumber, 0);
  ASSERT_FALSE(run.stills.empty());
  EXPECT_EQ(run.stills.front().startTick, 0);
  // The pauses add up to 116 (18 + 9 + 9, eight times 1, then 36 + 36), which is the tick where
  // the last still ends and the end screen starts.
  EXPECT_EQ(pausesOf(run), (std::vector<long>{18, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1, 36, 36}));
  EXPECT_EQ(run.stills.back().endTick, 116);
  EXPECT_EQ(run.end.startTick, 116);
  const auto block = intro::HandoverBlock::fromBytes(*run.handover);
  EXPECT_EQ(block.graphicsWidth, 640);
  EXPECT_EQ(block.bestMode, 12.0f);
}

// The page's run ends on the screen and with the bytes of the run-time's own run of the same
// text: the diskette in memory and the page's MAIN.GLX change nothing the intro sees.
TEST(PageRun, EndsAsTheRunTimesOwnRunOfTheSameText) {
  const std::string text = testing_support::goldenFile("k7_edge_cases.asc");
  for (const auto displayClass : {DisplayClass::Vga, DisplayClass::Cga, DisplayClass::Mda}) {
    testing_support::TestPc pc(displayClass);
    const auto outcome = testing_support::runWholeIntro(pc, text);
    ASSERT_TRUE(outcome.started);
    const auto run = web::runOnPage(displayClass, text);
    // Stops the test before the hand-over is dereferenced below.
    ASSERT_TRUE(run.handover);
    EXPECT_EQ(*run.handover, outcome.started->handover) << pc::className(displayClass);
    EXPECT_EQ(run.end.cells, pc.machine.video.visiblePage()) << pc::className(displayClass);
  }
}

TEST(PageRun, ALineTooLongEndsWithTheReportOnTheScreen) {
  const auto run =
      web::runOnPage(DisplayClass::EgaColour, "first\r\n" + std::string(40000, 'y') + "\r\n");
  EXPECT_FALSE(run.handover);
  EXPECT_EQ(run.errorNumber, 15);
  // rfind from position 0 can match only at the start, so this asks whether the line begins with
  // that text.
  EXPECT_EQ(run.reportLine.rfind("Error 15  at pgm-ctr:", 0), 0u) << run.reportLine;
  EXPECT_NE(run.errorText.find("K7.ASC"), std::string::npos) << run.errorText;
  // The run fails before any screen has stood still, hence no stills and an end screen at tick 0.
  EXPECT_TRUE(run.stills.empty());
  EXPECT_EQ(run.end.startTick, 0);
  bool shown = false;
  // The report may be on any row, but it has to start in the first column.
  for (int row = 1; row <= pc::kRows; ++row)
    shown = shown || rowText(run.end.cells, row).find(run.reportLine) == 0;
  EXPECT_TRUE(shown) << "the report line is not on the end screen";
}

// A text the browser had no memory to hold fails where the intro opens K7.ASC, with the
// run-time's out-of-memory error, its report left on the screen.
TEST(PageRun, ATextTooLargeToHoldStopsWithOutOfMemory) {
  // nullopt stands for the text that could not be held; an empty string is a valid text, as the
  // next test shows.
  const auto run = web::runOnPage(DisplayClass::Vga, std::nullopt);
  EXPECT_FALSE(run.handover);
  EXPECT_EQ(run.errorNumber, 7);
  EXPECT_EQ(run.reportLine.rfind("Error 7  at pgm-ctr:", 0), 0u) << run.reportLine;
  EXPECT_NE(run.errorText.find("K7.ASC"), std::string::npos) << run.errorText;
  bool shown = false;
  for (int row = 1; row <= pc::kRows; ++row)
    shown = shown || rowText(run.end.cells, row).find(run.reportLine) == 0;
  EXPECT_TRUE(shown) << "the report line is not on the end screen";
}

TEST(PageRun, AnEmptyTextPlaysToTheHandOver) {
  const auto run = web::runOnPage(DisplayClass::Hercules, "");
  EXPECT_TRUE(run.handover);
  // The same end tick as the sample's: with no text to show, the intro still takes its full time.
  EXPECT_EQ(run.end.startTick, 116);
}

}  // namespace
