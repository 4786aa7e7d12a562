#include "picture/webp_plan.h"

#include <gtest/gtest.h>

namespace {

using picture::kWebpFastest;
using picture::kWebpOneWay;
using picture::kWebpSmallest;
using picture::WebpEffort;
using picture::WebpPace;

// A frame of 100,000 changed pixels at 100 ns a pixel: 10 ms one way, 70 ms all ways on one
// thread, 10 ms on seven, 6.5 ms fastest.
TEST(WebpPlan, TakesTheSmallestEffortTheTimeHolds) {
  const WebpPace pace{100e-9};
  constexpr double kPixels = 100000;
  struct Case {
    const char* name;
    double seconds;
    std::size_t threads;
    WebpEffort expected;
  };
  const Case cases[] = {
      {"time for every way on one thread", 0.080, 1, kWebpSmallest},
      {"every way on seven threads", 0.011, 7, kWebpSmallest},
      {"every way on four threads takes two rounds", 0.011, 4, kWebpOneWay},
      {"time for one way only", 0.011, 1, kWebpOneWay},
      {"less than one way takes", 0.009, 7, kWebpFastest},
      {"no time at all", 0.0, 15, kWebpFastest},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture::planWebpEffort(c.seconds, kPixels, pace, c.threads), c.expected) << c.name;
  }
}

TEST(WebpPlan, WithNothingMeasuredTakesOneWayToMeasureIt) {
  EXPECT_EQ(picture::planWebpEffort(100.0, 1000, WebpPace{}, 15), kWebpOneWay);
  EXPECT_EQ(picture::planWebpEffort(0.0, 1000, WebpPace{}, 1), kWebpOneWay);
}

// The pace a frame shows predicts its own time again, whatever the effort it was made with.
TEST(WebpPlan, APaceMeasuredPredictsTheTimeItWasMeasuredOn) {
  for (const WebpEffort& effort : {kWebpSmallest, kWebpOneWay, kWebpFastest}) {
    for (const std::size_t threads : {1u, 3u, 8u}) {
      const WebpPace pace = picture::webpPaceOf(effort, 50000, 0.25, threads);
      EXPECT_NEAR(picture::webpSeconds(effort, 50000, pace, threads), 0.25, 1e-9)
          << effort.method << " " << threads;
    }
  }
  // Seven ways on seven threads take as long as one way on one.
  const WebpPace pace = picture::webpPaceOf(kWebpOneWay, 50000, 0.25, 1);
  EXPECT_NEAR(picture::webpSeconds(kWebpSmallest, 50000, pace, 7), 0.25, 1e-9);
}

}  // namespace
