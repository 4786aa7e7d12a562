#include "picture/webp_plan.h"

#include <algorithm>

namespace picture {

namespace {

// The fastest effort's time against the one-way effort's, measured on the intro's frames.
constexpr double kFastestShare = 0.65;

// The encodings that run one after another on `threads` threads.
double rounds(const WebpEffort& effort, std::size_t threads) {
  if (!effort.tryKeptRuns) return 1;
  const std::size_t at = std::max<std::size_t>(1, threads);
  return static_cast<double>((kWebpWays + at - 1) / at);
}

double share(const WebpEffort& effort) {
  return effort == kWebpFastest ? kFastestShare : 1.0;
}

}  // namespace

double webpSeconds(const WebpEffort& effort, double pixels, const WebpPace& pace,
                   std::size_t threads) {
  return pace.secondsPerPixel * pixels * share(effort) * rounds(effort, threads);
}

WebpEffort planWebpEffort(double seconds, double pixels, const WebpPace& pace,
                          std::size_t threads) {
  if (pace.secondsPerPixel <= 0) return kWebpOneWay;
  for (const WebpEffort& effort : {kWebpSmallest, kWebpOneWay}) {
    if (webpSeconds(effort, pixels, pace, threads) <= seconds) return effort;
  }
  return kWebpFastest;
}

WebpPace webpPaceOf(const WebpEffort& effort, double pixels, double seconds, std::size_t threads) {
  const double work = std::max(1.0, pixels) * share(effort) * rounds(effort, threads);
  return {seconds / work};
}

}  // namespace picture
