#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// How long a test waits for a state before it calls the state lost. A limit is written as
// several times what the work takes on a machine whose every core is busy; the scale
// stretches it further: the build's own (larger under the sanitizers), or
// INTRO_TEST_WAIT_SCALE from the environment for a slower machine still. A passing test
// never waits for its limit, so a generous one costs nothing.
double waitScale();
double waitLimit(double seconds);

// Asks `done` again every `interval` until it holds or waitLimit(`seconds`) has passed;
// whether it came to hold.
bool waitUntil(const std::function<bool()>& done, double seconds,
               std::chrono::milliseconds interval = std::chrono::milliseconds(20));

}  // namespace testing_support
