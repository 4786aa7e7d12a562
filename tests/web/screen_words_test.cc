#include "web/screen_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/page_run.h"

namespace {

using Lines = std::vector<std::string>;

const web::PageRun& sampleRun() {
  static const web::PageRun run =
      web::runOnPage(pc::DisplayClass::Vga, std::string(web::sampleIntroText()));
  return run;
}

TEST(ScreenWords, TheTitleScreenSaysItsTitleAndFooter) {
  EXPECT_EQ(web::screenWords(sampleRun().stills.front().cells),
            (Lines{"QUENTAVOLDE Voorjaar 1992",
                   "Deze diskette is gecontroleerd: McAfee (v. 8.1v85) SCAN: No Viruses Found"}));
}

// The finished screen in reading order: the title, the text rows (where the warning panel
// stands over them, what shows left and right of it), the maker's notice, the warning, the
// footer; no frame, shade or side rule.
TEST(ScreenWords, TheFinishedScreenReadsInOrder) {
  const Lines expected{"QUENTAVOLDE Voorjaar 1992",
                       "Welkom bij de programmadiskette van QUENTAVOLDE!",
                       "Op deze diskette vindt u:",
                       "TEKST een eenvoudige tekstverwerker",
                       "AGENDA kalender en agenda tot het jaar 2099",
                       "FINANS uw financiële huishouding op orde",
                       "DOOLHOF een spannend doolhofspel",
                       "PATIENCE het bekende kaartspel voor één speler",
                       "DISKHULP diskettes controleren en formatteren",
                       "Na deze introductie verschijnt het hoofdmenu.",
                       "Kies e stoetsen",
                       "en rten.",
                       "Met ESC het menu.",
                       "Op de har INSTALL C:",
                       "Nodig: 512 hoeft niet.",
                       "Vragen o bus 1992.",
                       "V te!",
                       "Een uitgave van Quentavolde",
                       "Op deze diskette rust het",
                       "auteursrecht. Kopiëren,",
                       "lenen of ruilen zonder",
                       "toestemming van de maker",
                       "is verboden. Wij zullen",
                       "overtreders vervolgen!",
                       "Deze diskette is gecontroleerd: McAfee (v. 8.1v85) SCAN: No Viruses Found"};
  EXPECT_EQ(web::screenWords(sampleRun().end.cells), expected);
}

// Before the warning panel goes up, the rows under it read whole.
TEST(ScreenWords, RowsReadWholeUntilTheWarningStandsOverThem) {
  bool found = false;
  for (const auto& still : sampleRun().stills) {
    const Lines words = web::screenWords(still.cells);
    for (const auto& line : words) found = found || line.find("Kies een") != std::string::npos;
  }
  EXPECT_TRUE(found) << "no screen reads the tenth line whole";
}

// Shades, frames and blocks (codes 176 to 223, the upper half block last) part words and are
// never read out.
TEST(ScreenWords, ShadesFramesAndBlocksPartWords) {
  pc::VideoAdapter::Page cells{};
  for (auto& cell : cells) cell = {' ', 0x07};
  const std::string row = std::string("AB") + char(223) + "CD" + char(176) + char(177) + "EF" +
                          char(219) + "GH" + char(186) + "IJ";
  for (std::size_t i = 0; i < row.size(); ++i) {
    cells[3 * pc::kColumns + 15 + i] = {static_cast<std::uint8_t>(row[i]), 0x07};
  }
  EXPECT_EQ(web::screenWords(cells), (Lines{"AB CD EF GH IJ"}));
}

}  // namespace
