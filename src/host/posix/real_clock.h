#pragma once

#include <ctime>

#include "pc/tick_clock.h"

namespace host {

// The PC timer on this machine's monotonic clock. Waiting sleeps until the next tick
// boundary instead of polling, so a paused intro costs almost no CPU.
class RealClock : public pc::TickClock {
 public:
  RealClock();
  std::uint32_t tickCount() override;
  // Sleeps to the next tick boundary; a signal (a window resize, say) ends the sleep early,
  // so that the run-time handles the event at once. Work waiting in idleWork() is done
  // first, in place of the sleep.
  void waitForNextTick() override;
  double elapsedSeconds() override;
  // While `fd` is 0 or more, input there ends the sleep early as a signal does: the
  // terminal's replies are read in the pauses as they come. -1: none.
  void wakeOnInput(int fd) { wakeFd_ = fd; }

 private:
  timespec start_{};
  int wakeFd_ = -1;
};

}  // namespace host
