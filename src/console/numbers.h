#pragma once

namespace console {

// Rounds a computed value to the whole number a service receives: to nearest, halves to
// even. Outside the 16-bit integer range it is run-time error 6 (overflow).
int roundToInt(double value);

}  // namespace console
