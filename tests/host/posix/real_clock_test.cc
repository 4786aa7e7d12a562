// The PC timer on this machine's clock: a tick is counted once its whole period has passed.
#include "host/posix/real_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

std::uint32_t wholeTicks(double seconds) {
  return static_cast<std::uint32_t>(std::floor(seconds / pc::kSecondsPerTick));
}

// Read between two readings of the time, the tick count lies between the whole ticks of the
// first and of the second: never ahead of the time (a count rounded up would be, for the
// second half of every tick).
TEST(RealClock, CountsATickOnlyOnceItHasPassed) {
  host::RealClock clock;
  while (clock.elapsedSeconds() < 2 * pc::kSecondsPerTick) {
    const double before = clock.elapsedSeconds();
    const std::uint32_t ticks = clock.tickCount();
    const double after = clock.elapsedSeconds();
    ASSERT_LE(wholeTicks(before), ticks) << "at " << before << " s";
    ASSERT_LE(ticks, wholeTicks(after)) << "at " << after << " s";
  }
}

// A wait ends on the next tick boundary: the count has moved on by one, and the time has
// passed that boundary. A wait that slept past a later boundary as well would make every
// one-tick pause two; a busy machine may delay a wake-up now and then, but not each of five.
TEST(RealClock, AWaitEndsAtTheNextBoundary) {
  host::RealClock clock;
  int endedInTheNextTick = 0;
  for (std::uint32_t tick = 1; tick <= 5; ++tick) {
    const std::uint32_t before = clock.tickCount();
    clock.waitForNextTick();
    const std::uint32_t after = clock.tickCount();
    EXPECT_GE(after, before + 1);
    EXPECT_GE(clock.elapsedSeconds(), (before + 1) * pc::kSecondsPerTick);
    if (after == before + 1) ++endedInTheNextTick;
  }
  EXPECT_GE(endedInTheNextTick, 1);
}

}  // namespace
