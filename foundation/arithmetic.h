// foundation/arithmetic.h: the integer scaling and rounding that layout,
// drawing and stored values use everywhere. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace te {

// (a * b + c / 2) / c with the product and sum in 64 bits and both
// divisions truncating toward zero, so halves round up for positive
// operands: mul_div(7, 3, 2) is 11. The quotient is truncated to 32 bits.
// A zero `c` gives -1.
std::int32_t mul_div(std::int32_t a, std::int32_t b, std::int32_t c);

// `x` to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3);
// NaN gives 0, values beyond the int range give its nearest end.
int round(double x);

}  // namespace te
