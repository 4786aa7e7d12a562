#pragma once

#include <cstdint>

namespace pc {

// The PC timer: 1193180 Hz divided by 65536, about 18.2 ticks a second.
inline constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
inline constexpr double kSecondsPerTick = 65536.0 / 1193180.0;

// The BIOS clock tick count and a way to wait for it to move on.
class TickClock {
 public:
  virtual ~TickClock() = default;
  // The tick count since the machine started.
  virtual std::uint32_t tickCount() = 0;
  // Blocks until the tick count has changed (at once on a virtual clock), or returns early
  // when a signal arrives on the host: callers call it again until the count they wait for.
  virtual void waitForNextTick() = 0;
  // Seconds since the machine started, on this clock's own time line.
  virtual double elapsedSeconds() = 0;
};

// A clock that never waits: each wait moves it on by exactly one tick. Used by the tests
// and by instant runs; it counts every tick waited.
class VirtualClock : public TickClock {
 public:
  std::uint32_t tickCount() override { return ticks_; }
  void waitForNextTick() override { ++ticks_; }
  double elapsedSeconds() override { return ticks_ * kSecondsPerTick; }

 private:
  std::uint32_t ticks_ = 0;
};

}  // namespace pc
