/*
 * Paints the full-screen backdrop by printing coloured spaces and then overwriting parts of it
 * with bars, rules and texts. Later prints win, so the bands come first and the texts last. The
 * display probe must have run before, since its best mode picks the text colours.
 */
#include "intro/title_screen.h"

#include "console/text.h"
#include "intro/scenes.h"
#include "pc/video_adapter.h"

namespace intro {

using console::charText;
using console::repeatChar;
using console::spaces;

namespace {

constexpr int kFullBlock = 219;
constexpr int kLightVertical = 179;
constexpr int kLastRow = pc::kRows;
constexpr int kLastColumn = pc::kColumns;
// Three bands of 640 cells fill rows 1 to 24; the footer bar covers row 25.
constexpr int kBandCells = 8 * pc::kColumns;  // eight rows

}  // namespace

void drawTitleScreen(Intro& intro) {
  auto& con = intro.runtime.console;
  const bool brightTexts = intro.block.bestMode == 10.0f;

  intro.runtime.beginScene(kTitleScene);
  intro.runtime.display.setDisplayMode(0, 0, 0, 0);

  con.setColor(0, 12);
  con.printText(spaces(kBandCells), false);
  con.setColor(0, 15);
  con.printText(spaces(kBandCells), false);
  con.setColor(0, 9);
  con.printText(spaces(kBandCells), false);  // ends on 24,80 with the wrap pending

  con.setColor(1, 0);
  con.locate(1, 1);
  con.printText(charText(kFullBlock), false);
  con.setColor(0, 11);
  // Fills columns 2 to 79, leaving both corner cells to the full blocks.
  con.printText(repeatChar(kLastColumn - 2, ' '), false);

  con.locate(1, 29);
  con.setColor(1, 3);
  // Replaces the colour just set, so only best mode 10 gets 15 on 1.
  if (brightTexts) con.setColor(15, 1);
  con.printText(" QUENTAVOLDE Voorjaar 1992 ", true);

  con.setColor(1, 0);
  con.locate(1, kLastColumn);
  con.printText(charText(kFullBlock), false);

  con.setColor(11, 0);
  for (std::int16_t row = 2; row < kLastRow; ++row) {
    con.locate(row, 1);
    con.printText(charText(kLightVertical), false);
    con.locate(row, kLastColumn);
    con.printText(charText(kLightVertical), false);
  }

  con.setColor(1, 0);
  con.locate(kLastRow, 1);
  con.printText(charText(kFullBlock), false);
  con.setColor(0, 11);
  con.printText(repeatChar(kLastColumn - 2, ' '), false);
  con.setColor(1, 0);
  con.printText(charText(kFullBlock), false);  // 25,80: the last cell, wrap pending

  con.setColor(1, 11);
  if (brightTexts) con.setColor(15, 1);
  // Goes back into the finished bar: the 74 characters end at column 77, short of the corner
  // block.
  con.locate(kLastRow, 4);
  con.printText("Deze diskette is gecontroleerd:  McAfee (v. 8.1v85) SCAN: No Viruses Found",
                false);

  con.pauseSeconds(1);
}

}  // namespace intro
