/*
 * Runs the phases in dependency order: the title screen needs the probed mode, the reveal needs
 * the loaded text, and the block is packed last.
 */
#include "intro/run_intro.h"

#include "intro/load_intro_text.h"
#include "intro/probe_display.h"
#include "intro/reveal_sequence.h"
#include "intro/scenes.h"
#include "intro/title_screen.h"

namespace intro {

console::NextProgram runIntro(Intro& intro) {
  intro.runtime.display.setDisplayMode(0, 0, 0);
  loadIntroText(intro);
  probeDisplay(intro);
  drawTitleScreen(intro);
  runReveal(intro);
  intro.runtime.beginScene(kHandOverScene);
  return intro.runtime.chainTo("MAIN.GLX", intro.block.toBytes());
}

}  // namespace intro
