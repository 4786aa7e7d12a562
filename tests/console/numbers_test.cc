// The whole numbers a console service receives from a computed value.
#include "console/numbers.h"

#include <gtest/gtest.h>

#include "console/runtime_error.h"

namespace {

TEST(RoundToInt, RoundsToNearestWithHalvesToEven) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. -32768.5 is accepted because
  // only the rounded value, -32768, has to fit in 16 bits.
  const std::pair<double, int> cases[] = {
      {0.4, 0},         {0.5, 0},         {1.5, 2},           {2.5, 2},           {3.5, 4},
      {-0.5, 0},        {-1.5, -2},       {-2.5, -2},         {2.5000001, 3},     {41.0, 41},
      {32767.4, 32767}, {32766.5, 32766}, {-32768.5, -32768}, {-32767.6, -32768},
  };
  for (const auto& [value, want] : cases) {
    EXPECT_EQ(console::roundToInt(value), want) << value;
  }
}

TEST(RoundToInt, OutsideTheSixteenBitRangeIsAnOverflow) {
  // 32767.5 lies between 32767 and 32768 and goes to the even 32768, one too many; -32768.6
  // becomes -32769.
  for (const double value : {32767.5, 32768.0, -32769.0, -32768.6, 1e9}) {
    try {
      console::roundToInt(value);
      ADD_FAILURE() << value << " did not overflow";
    } catch (const console::RuntimeError& e) {
      EXPECT_EQ(e.number(), 6) << value;
    }
  }
}

}  // namespace
