/*
 * Stretches the tests' time limits by one common factor and polls conditions against them on the
 * steady clock.
 */
#include "support/wait_limit.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace testing_support {

double waitScale() {
  // Worked out once, on the first call; later changes to the environment have no effect.
  static const double scale = [] {
    const char* given = std::getenv("INTRO_TEST_WAIT_SCALE");
    if (given != nullptr) {
      char* end = nullptr;
      const double value = std::strtod(given, &end);
      // The whole value must be a number of at least 1: `2x` or `0.5` falls back to the build's
      // scale.
      if (end != given && *end == '\0' && value >= 1) return value;
    }
    return static_cast<double>(INTRO_BUILD_WAIT_SCALE);
  }();
  return scale;
}

double waitLimit(double seconds) {
  return seconds * waitScale();
}

bool waitUntil(const std::function<bool()>& done, double seconds,
               std::chrono::milliseconds interval) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(waitLimit(seconds)));
  while (!done()) {
    // Asks once more, as the condition may have come to hold during the last sleep.
    if (std::chrono::steady_clock::now() >= until) return done();
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace testing_support
