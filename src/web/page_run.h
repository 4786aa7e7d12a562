#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/still_log.h"
#include "pc/display_class.h"
#include "pc/program_loader.h"

namespace web {

// A whole run of the intro for the page, on the virtual clock: the screens to show and
// when, and how it ended.
struct PageRun {
  std::vector<console::Still> stills;
  // The screen the run ended on, at the tick it ended (after the last pause).
  console::Still end;
  // The 14 bytes for the next program; nothing when a run-time error ended the run.
  std::optional<pc::HandoverBytes> handover;
  // The run-time error that ended the run instead: its number, the report line the run-time
  // wrote on the screen, and what went wrong in words.
  int errorNumber = 0;
  std::string reportLine;
  std::string errorText;
};

// The sample intro text built into the page.
std::string_view sampleIntroText();

// Plays the intro with `introText` as K7.ASC on a stand-in PC of the class, and as MAIN.GLX
// a next program whose place the page takes. No text: the user's K7.ASC was too large for
// the browser's memory, and opening it fails as out of memory.
PageRun runOnPage(pc::DisplayClass displayClass, std::optional<std::string> introText);

}  // namespace web
