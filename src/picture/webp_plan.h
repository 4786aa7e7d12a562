#pragma once

#include <cstddef>

#include "picture/webp_frame.h"

namespace picture {

// The efforts a WebP frame is encoded with, the smallest file first: method 4 at quality 100
// with every way of keeping unchanged runs (kWebpWays encodings), the same with the
// encoder's own way only (within about 1 % of it in a quarter of the time, on the intro's
// screens), and method 0 at quality 0 (15 to 30 % larger, in about two thirds of that time).
inline constexpr WebpEffort kWebpSmallest{.method = 4, .quality = 100.0f, .tryKeptRuns = true};
inline constexpr WebpEffort kWebpOneWay{.method = 4, .quality = 100.0f, .tryKeptRuns = false};
inline constexpr WebpEffort kWebpFastest{.method = 0, .quality = 0.0f, .tryKeptRuns = false};

// How long a frame takes to encode: seconds for each changed pixel at kWebpOneWay, as the
// frames before measured it (0: nothing measured yet).
struct WebpPace {
  double secondsPerPixel = 0;
};

// The seconds `effort` takes on about `pixels` changed pixels at `pace`, its ways on up to
// `threads` threads at once.
double webpSeconds(const WebpEffort& effort, double pixels, const WebpPace& pace,
                   std::size_t threads);

// The smallest file's effort whose time at `pace` fits in `seconds`; the fastest when none
// does. Nothing measured yet: the one-way effort, whose time is then measured.
WebpEffort planWebpEffort(double seconds, double pixels, const WebpPace& pace, std::size_t threads);

// The pace a frame of about `pixels` changed pixels encoded with `effort` in `seconds`
// shows.
WebpPace webpPaceOf(const WebpEffort& effort, double pixels, double seconds, std::size_t threads);

}  // namespace picture
