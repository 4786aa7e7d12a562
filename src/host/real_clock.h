#pragma once

#include <ctime>
#include <functional>
#include <utility>

#include "pc/tick_clock.h"

namespace host {

// The PC timer on this machine's monotonic clock. Waiting sleeps until the next tick
// boundary instead of polling, so a paused intro costs almost no CPU.
class RealClock : public pc::TickClock {
 public:
  RealClock();
  std::uint32_t tickCount() override;
  void waitForNextTick() override;
  double elapsedSeconds() override;
  // Called each time a signal wakes a sleep early (a window resize, say), before the sleep
  // goes on to the same tick boundary.
  void setWakeHook(std::function<void()> hook) { wakeHook_ = std::move(hook); }

 private:
  timespec start_{};
  std::function<void()> wakeHook_;
};

}  // namespace host
