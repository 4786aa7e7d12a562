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

// The copy once the screens up to `count` stills (all of them and the end screen: -1)
// have been shown.
Lines wordsAfter(int count) {
  intro::ReadingCopy copy;
  const auto& run = sampleRun();
  const std::size_t stills = count < 0 ? run.stills.size() : static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < stills; ++i) copy.see(run.stills[i].cells);
  if (count < 0) copy.see(run.end.cells);
  return web::screenWords(copy);
}

TEST(ScreenWords, TheTitleScreenSaysItsTitleAndFooter) {
  EXPECT_EQ(wordsAfter(1),
            (Lines{"QUENTAVOLDE Voorjaar 1992",
                   "Deze diskette is gecontroleerd: McAfee (v. 8.1v85) SCAN: No Viruses Found"}));
}

// The finished screen in reading order: the title, the sixteen lines whole (also those the
// warning panel covers), the maker's notice, the warning, the footer; no frame, shade
// or side rule.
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
                       "Kies een programma met de pijltjestoetsen",
                       "en druk op ENTER om het te starten.",
                       "Met ESC keert u altijd terug naar het menu.",
                       "Op de harde schijf zetten? Typ dan: INSTALL C:",
                       "Nodig: 512 kB geheugen. Een muis mag, hoeft niet.",
                       "Vragen of ideeën? Schrijf naar Postbus 1992.",
                       "Veel plezier met deze diskette!",
                       "Een uitgave van Quentavolde",
                       "Op deze diskette rust het",
                       "auteursrecht. Kopiëren,",
                       "lenen of ruilen zonder",
                       "toestemming van de maker",
                       "is verboden. Wij zullen",
                       "overtreders vervolgen!",
                       "Deze diskette is gecontroleerd: McAfee (v. 8.1v85) SCAN: No Viruses Found"};
  EXPECT_EQ(wordsAfter(-1), expected);
}

// While the reveal goes on, the copy holds the lines shown so far, in their own order (the
// screen shows them in pairs from the outside in), each once.
TEST(ScreenWords, TheRevealsLinesReadInTheirOwnOrder) {
  const Lines afterTwoPairs = wordsAfter(5);
  const Lines expected{"QUENTAVOLDE Voorjaar 1992",
                       "Welkom bij de programmadiskette van QUENTAVOLDE!",
                       "Op deze diskette vindt u:",
                       "Vragen of ideeën? Schrijf naar Postbus 1992.",
                       "Veel plezier met deze diskette!",
                       "Deze diskette is gecontroleerd: McAfee (v. 8.1v85) SCAN: No Viruses Found"};
  EXPECT_EQ(afterTwoPairs, expected);
}

// A row that showed nothing before the warning panel came reads what shows beside it.
TEST(ScreenWords, ARowEmptyBeforeThePanelReadsWhatShowsBesideIt) {
  pc::VideoAdapter::Page cells{};
  for (auto& cell : cells) cell = {' ', 0x07};
  const auto put = [&](int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      cells[(row - 1) * pc::kColumns + col - 1 + i] = {static_cast<std::uint8_t>(text[i]), 0x07};
  };
  intro::ReadingCopy copy;
  copy.see(cells);
  put(13, 28, std::string(1, char(201)));
  put(15, 20, "left");
  put(15, 60, "right");
  put(15, 30, "warning");
  copy.see(cells);
  EXPECT_EQ(web::screenWords(copy), (Lines{"left right", "warning"}));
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
  intro::ReadingCopy copy;
  copy.see(cells);
  EXPECT_EQ(web::screenWords(copy), (Lines{"AB CD EF GH IJ"}));
}

}  // namespace
