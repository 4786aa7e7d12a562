/*
 * Rounds first and tests the range afterwards, so the limits apply to the rounded value.
 */
#include "console/numbers.h"

#include <cmath>

#include "console/runtime_error.h"

namespace console {

int roundToInt(double value) {
  const double rounded = std::nearbyint(value);
  // Negated so that NaN, which fails both comparisons, raises too; -32768.5 rounds to -32768 and
  // passes, 32767.5 rounds to 32768 and raises.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) raise(err::kOverflow);
  return static_cast<int>(rounded);
}

}  // namespace console
