#include "picture/zopfli_plan.h"

#include <algorithm>

namespace picture {

namespace {

// zopfli's cost on text screens, seconds a byte: a fixed part (its block splitting and
// first parse) and a part for each pass. One call over a whole screen splits more than a
// piece does. Measured on one core of a 2020s desktop.
constexpr double kWholeSecondsPerByte = 1.7e-6;
constexpr double kWholeSecondsPerBytePass = 0.28e-6;
constexpr double kPieceSecondsPerByte = 0.22e-6;
constexpr double kPieceSecondsPerBytePass = 0.22e-6;
// zlib's best over the same data on that machine, at the slow end of what was measured.
constexpr double kZlibSecondsPerByte = 0.07e-6;
// The model's figures may be off by this much (another process, a cache that is cold).
constexpr double kTimeMargin = 1.5;
// A cost measured on the data itself is off by less.
constexpr double kMeasuredTimeMargin = 1.2;
// The growth of the address space while zopfli works: its hash tables and about 32 bytes
// a byte of data (its match cache and lists), twice over for the margin.
constexpr std::size_t kFixedMemory = 3 * 1024 * 1024;
constexpr std::size_t kMemoryPerByte = 32;
constexpr std::size_t kMemoryMargin = 2;

std::size_t piecesOf(std::size_t bytes, const ZopfliEffort& effort) {
  return (bytes + effort.pieceBytes - 1) / effort.pieceBytes;
}

bool fits(std::size_t bytes, const ZopfliEffort& effort, const ZopfliBudget& budget) {
  return zopfliSecondsFor(bytes, effort) * budget.slowness * kTimeMargin <= budget.seconds;
}

}  // namespace

std::size_t zopfliMemoryFor(std::size_t bytes) {
  return kMemoryMargin * (kFixedMemory + kMemoryPerByte * bytes);
}

double zopfliSecondsFor(std::size_t bytes, const ZopfliEffort& effort) {
  const auto passes = static_cast<double>(effort.passes);
  if (bytes <= kZopfliWholeBytes) {
    return static_cast<double>(bytes) * (kWholeSecondsPerByte + kWholeSecondsPerBytePass * passes);
  }
  const std::size_t pieces = piecesOf(bytes, effort);
  const std::size_t rounds =
      (pieces + effort.threads - 1) / std::max<std::size_t>(1, effort.threads);
  const std::size_t pieceBytes = std::min(bytes, effort.pieceBytes);
  return static_cast<double>(rounds * pieceBytes) *
         (kPieceSecondsPerByte + kPieceSecondsPerBytePass * passes);
}

int passesFitting(double onePassSeconds, double secondsLeft) {
  // The model's share of a pass in a piece's cost scales the pass just timed.
  const double onePass = kPieceSecondsPerByte + kPieceSecondsPerBytePass;
  for (int passes = kZopfliFullPasses; passes >= 1; --passes) {
    const double share = (kPieceSecondsPerByte + kPieceSecondsPerBytePass * passes) / onePass;
    if (onePassSeconds * share * kMeasuredTimeMargin <= secondsLeft) return passes;
  }
  return 0;
}

double slownessOf(std::size_t bytes, double zlibSeconds) {
  if (bytes == 0) return 1;
  return std::max(1.0, zlibSeconds / (static_cast<double>(bytes) * kZlibSecondsPerByte));
}

std::optional<ZopfliEffort> planZopfli(std::size_t bytes, const ZopfliBudget& budget) {
  ZopfliEffort effort;
  if (bytes > kZopfliWholeBytes) {
    // Each thread holds one piece's working memory at a time.
    const std::size_t perThread = zopfliMemoryFor(effort.pieceBytes);
    effort.threads =
        std::min({budget.threads, budget.memoryBytes / perThread, piecesOf(bytes, effort)});
  } else {
    effort.threads = budget.memoryBytes >= zopfliMemoryFor(bytes) ? 1 : 0;
  }
  if (effort.threads == 0) return std::nullopt;
  for (effort.passes = kZopfliFullPasses; effort.passes >= 1; --effort.passes) {
    if (fits(bytes, effort, budget)) return effort;
  }
  return std::nullopt;
}

}  // namespace picture
