#pragma once

#include <cstddef>
#include <optional>

#include "picture/zlib_stream.h"

namespace picture {

// What a compression may use: seconds until its result is needed, the threads the process
// may run on, the bytes of memory it may still take, and how much slower this machine is
// now than the one the costs were measured on (1: as fast; from a zlib run on the same
// data, see slownessOf).
struct ZopfliBudget {
  double seconds = 0;
  std::size_t threads = 1;
  std::size_t memoryBytes = 0;
  double slowness = 1;
};

// The most zopfli can do with `bytes` of data within the budget: all its passes where they
// fit, fewer where they do not, nothing where not even one pass fits in the time or the
// memory (zlib's stream is then kept).
std::optional<ZopfliEffort> planZopfli(std::size_t bytes, const ZopfliBudget& budget);

// The memory one call of zopfli takes over `bytes` of data, with a margin: measured as the
// growth of the address space over whole screens and pieces.
std::size_t zopfliMemoryFor(std::size_t bytes);

// The seconds `effort` takes over `bytes` of data on the machine the costs were measured
// on, the threads it has all its own.
double zopfliSecondsFor(std::size_t bytes, const ZopfliEffort& effort);

// The most passes over data beyond kZopfliWholeBytes that fit in `secondsLeft`, judged by
// `onePassSeconds`, what one pass over the same pieces just took on this machine (a
// piece's cost varies several times over with what it holds); 0 when not even one fits.
int passesFitting(double onePassSeconds, double secondsLeft);

// How much slower than the measured machine this one is now, judged by the seconds zlib's
// best took over `bytes` of the same kind of data; never below 1.
double slownessOf(std::size_t bytes, double zlibSeconds);

}  // namespace picture
