#include "host/posix/real_clock.h"

#include <poll.h>

#include <cmath>

#include "host/posix/idle_work.h"

namespace host {

namespace {

double secondsBetween(const timespec& a, const timespec& b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) +
         static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9;
}

timespec now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

}  // namespace

RealClock::RealClock() : start_(now()) {}

double RealClock::elapsedSeconds() {
  return secondsBetween(start_, now());
}

std::uint32_t RealClock::tickCount() {
  return static_cast<std::uint32_t>(std::floor(elapsedSeconds() * pc::kTicksPerSecond));
}

void RealClock::waitForNextTick() {
  // Work that found no thread of its own takes the pause's time first; the wait then ends
  // at once, and the caller counts the ticks that went by meanwhile.
  if (idleWork().runWaiting()) return;
  const double next = (static_cast<double>(tickCount()) + 1) * pc::kSecondsPerTick;
  // Integer nanoseconds of the boundary, rounded up so the wake-up is never before it.
  const auto offset = static_cast<long long>(std::ceil(next * 1e9));
  timespec wake = start_;
  wake.tv_sec += static_cast<time_t>(offset / 1000000000);
  wake.tv_nsec += static_cast<long>(offset % 1000000000);
  if (wake.tv_nsec >= 1000000000) {
    wake.tv_sec += 1;
    wake.tv_nsec -= 1000000000;
  }
  if (wakeFd_ < 0) {
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    return;
  }
  // ppoll takes the time left, not the boundary itself.
  const timespec from = now();
  if (secondsBetween(from, wake) <= 0) return;
  timespec left{wake.tv_sec - from.tv_sec, wake.tv_nsec - from.tv_nsec};
  if (left.tv_nsec < 0) {
    left.tv_sec -= 1;
    left.tv_nsec += 1000000000;
  }
  pollfd input{wakeFd_, POLLIN, 0};
  ::ppoll(&input, 1, &left, nullptr);
}

}  // namespace host
