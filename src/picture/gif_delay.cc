/*
 * Rounds tick moments to whole centiseconds and subtracts them for a frame's delay.
 */
#include "picture/gif_delay.h"

#include <cmath>

#include "pc/tick_clock.h"

namespace picture {

namespace {

long centisecondsAt(long tick) {
  return std::lround(static_cast<double>(tick) * pc::kSecondsPerTick * 100.0);
}

}  // namespace

int gifDelayCentiseconds(long startTick, long endTick) {
  // Adjacent screens share one rounded boundary, so their delays telescope.
  return static_cast<int>(centisecondsAt(endTick) - centisecondsAt(startTick));
}

}  // namespace picture
