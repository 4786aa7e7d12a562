/*
 * Plays the timed part of the intro after the title screen, drawing straight to the console with
 * pauses between steps. Each stage prints over the one before, so their order decides what stays
 * visible. The text comes from the intro's table, which must be loaded by then.
 */
#include "intro/reveal_sequence.h"

#include <array>
#include <cstdint>

#include "console/text.h"
#include "intro/framed_panel.h"
#include "intro/maker_notice.h"
#include "intro/scenes.h"
#include "intro/text_layout.h"

namespace intro {

namespace {

constexpr int kMediumShade = 177;

// Six lines of 25 characters, trailing spaces included; "\x89" is the e with diaeresis.
constexpr std::array<const char*, 6> kCopyWarning{
    "Op deze diskette rust het",  //
    "auteursrecht. Kopi\x89ren,  ", "lenen of ruilen zonder   ", "toestemming van de maker ",
    "is verboden. Wij zullen  ",    "overtreders vervolgen!   ",
};

}  // namespace

void runReveal(Intro& intro) {
  auto& con = intro.runtime.console;
  intro.block.presetA = 1;
  intro.block.presetB = 67;

  intro.runtime.beginScene(kFirstPanelScene);
  drawPanel(intro, "13,69,02,22,11,12,S");
  con.pauseSeconds(0.5f);

  con.setColor(14, 0);
  // Columns spread from 41 to 14 and 68, just inside the frame at 13 and 69; row 21 stays clear
  // for the notice.
  for (std::int16_t s = 0; s <= 27; ++s) {
    for (std::int16_t row = 3; row <= 20; ++row) {
      con.locate(row, 41 - s);
      con.printText(console::charText(kMediumShade), false);
    }
    for (std::int16_t row = 3; row <= 20; ++row) {
      con.locate(row, 41 + s);
      con.printText(console::charText(kMediumShade), false);
    }
  }
  con.pauseSeconds(0.5f);

  intro.runtime.beginScene(kTextScene);
  con.setColor(14, 0);
  // The lines appear in pairs from the top and the bottom of the panel to its middle.
  for (std::int16_t k = 1; k <= kShownLines / 2; ++k) {
    const int lower = kShownLines + 1 - k;
    con.locate(textRow(k), kTextColumn);
    con.printText(intro.text.entry(k), true);
    con.locate(textRow(lower), kTextColumn);
    con.printText(intro.text.entry(lower), true);
    con.pauseSeconds(0.05f);
  }

  con.locate(21, 28);
  con.setColor(15, 12);
  con.printText(kMakerNotice, false);
  con.pauseSeconds(2);

  intro.runtime.beginScene(kWarningPanelScene);
  drawPanel(intro, "28,54,13,20,15,12");
  intro.runtime.beginScene(kWarningScene);
  for (std::int16_t i = 1; i <= 6; ++i) {
    con.locate(13 + i, 29);
    // Prints in the 15 on 12 that drawPanel left set, as a layout without a shadow changes no
    // colour after the frame.
    con.printText(kCopyWarning[static_cast<std::size_t>(i - 1)], true);
  }
  con.pauseSeconds(2);
}

}  // namespace intro
