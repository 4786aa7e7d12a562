#include "picture/zopfli_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using picture::planZopfli;
using picture::ZopfliBudget;
using picture::zopfliMemoryFor;

constexpr std::size_t kScreen = 144400;     // a VGA screen's rows
constexpr std::size_t kEnlarged = 3112560;  // the same stretched and enlarged four times
constexpr std::size_t kPiece = 256 * 1024;
constexpr std::size_t kPlenty = SIZE_MAX / 2;

int passesOf(const std::optional<picture::ZopfliEffort>& effort) {
  return effort ? effort->passes : 0;
}

// What the budget allows: all passes, fewer, or none (zlib's stream is kept), on as many
// threads as the processors and the memory allow.
TEST(ZopfliPlan, TakesWhatTheTimeTheProcessorsAndTheMemoryAllow) {
  struct Case {
    const char* name;
    std::size_t bytes;
    ZopfliBudget budget;
    int leastPasses, mostPasses;
    std::size_t leastThreads, mostThreads;
  };
  const Case cases[] = {
      {"a screen, a minute", kScreen, {60, 2, kPlenty, 1}, 15, 15, 1, 1},
      {"a screen, no time", kScreen, {0.01, 2, kPlenty, 1}, 0, 0, 0, 0},
      {"a screen, no memory", kScreen, {60, 2, zopfliMemoryFor(kScreen) - 1, 1}, 0, 0, 0, 0},
      {"a screen, a machine too slow", kScreen, {2, 2, kPlenty, 100}, 0, 0, 0, 0},
      {"enlarged, a minute, 15 threads", kEnlarged, {60, 15, kPlenty, 1}, 15, 15, 12, 12},
      {"enlarged, memory for 3 threads",
       kEnlarged,
       {60, 15, 3 * zopfliMemoryFor(kPiece) + zopfliMemoryFor(kPiece) / 2, 1},
       15,
       15,
       3,
       3},
      {"enlarged, memory for no piece",
       kEnlarged,
       {60, 15, zopfliMemoryFor(kPiece) / 2, 1},
       0,
       0,
       0,
       0},
      {"enlarged, two seconds on 2 threads", kEnlarged, {2, 2, kPlenty, 1}, 1, 14, 2, 2},
  };
  for (const Case& c : cases) {
    const auto effort = planZopfli(c.bytes, c.budget);
    EXPECT_GE(passesOf(effort), c.leastPasses) << c.name;
    EXPECT_LE(passesOf(effort), c.mostPasses) << c.name;
    const std::size_t threads = effort ? effort->threads : 0;
    EXPECT_GE(threads, c.leastThreads) << c.name;
    EXPECT_LE(threads, c.mostThreads) << c.name;
  }
}

// More time never gives fewer passes, a slower machine never more, and what is chosen fits
// the time the model gives it.
TEST(ZopfliPlan, PassesGrowWithTheTimeAndFitIt) {
  for (const std::size_t bytes : {kScreen, kEnlarged}) {
    int before = 0;
    for (double seconds = 0.05; seconds < 30; seconds *= 1.5) {
      const auto effort = planZopfli(bytes, {seconds, 4, kPlenty, 1});
      EXPECT_GE(passesOf(effort), before) << bytes << " " << seconds;
      before = passesOf(effort);
      if (effort) {
        EXPECT_LE(picture::zopfliSecondsFor(bytes, *effort), seconds) << bytes;
      }
      EXPECT_LE(passesOf(planZopfli(bytes, {seconds, 4, kPlenty, 3})), passesOf(effort));
    }
    EXPECT_EQ(before, picture::kZopfliFullPasses) << bytes;
  }
}

// The passes timed on the data decide: more time left gives more, up to all of them, and
// none fit when a single one would not.
TEST(ZopfliPlan, PassesFittingGrowWithTheTimeLeftAfterOnePass) {
  EXPECT_EQ(picture::passesFitting(0.5, 0.1), 0);
  EXPECT_EQ(picture::passesFitting(0.5, 0.6), 1);
  EXPECT_EQ(picture::passesFitting(0.5, 1000), picture::kZopfliFullPasses);
  int before = 0;
  for (double left = 0.1; left < 20; left *= 1.3) {
    const int passes = picture::passesFitting(0.5, left);
    EXPECT_GE(passes, before) << left;
    EXPECT_LE(passes, picture::passesFitting(0.25, left)) << left;
    before = passes;
  }
}

}  // namespace
