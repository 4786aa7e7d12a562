/*
 * Finds the best display mode by trying downwards from 12, and records its pixel size in the
 * hand-over block. withErrorTrap runs the attempt; an error in it lowers bestMode by one for the
 * next.
 */
#include "intro/probe_display.h"

#include "console/error_trap.h"
#include "console/numbers.h"
#include "pc/low_memory.h"

namespace intro {

using console::roundToInt;

void probeDisplay(Intro& intro) {
  auto& display = intro.runtime.display;
  auto& block = intro.block;

  const int equipment = display.peekLowMemory(0, pc::bios::kEquipmentWord);
  // The mask 48 keeps bits 4 and 5, and the division moves them down: 0x21 gives 32 / 16 = 2.
  block.adapterBits =
      static_cast<std::int16_t>(roundToInt(static_cast<float>(equipment & 48) / 16.0f));
  block.bestMode = 12;

  console::withErrorTrap(
      intro.runtime.context,
      [&] {
        display.setDisplayMode(roundToInt(block.bestMode));
        if (block.bestMode == 0) return;
        display.setWorldWindow(0, 0, 1, 1, true);
        // World coordinate 1 maps to the last pixel, counted from 0, so one more is the width: 639
        // gives 640.
        block.graphicsWidth = static_cast<std::int16_t>(
            roundToInt(static_cast<float>(display.mapToPhysical(1, console::Axis::X)) + 1.0f));
        block.graphicsHeight = static_cast<std::int16_t>(
            roundToInt(static_cast<float>(display.mapToPhysical(1, console::Axis::Y)) + 1.0f));
        display.removeWorldWindow();
      },
      [&] {
        // Mode 0 is accepted on every display; an error there is not a refusal.
        if (block.bestMode <= 0) console::raise(console::err::kIllegalFunctionCall);
        block.bestMode -= 1.0f;
      });
}

}  // namespace intro
