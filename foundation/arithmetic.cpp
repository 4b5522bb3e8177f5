// foundation/arithmetic.cpp: scaling and rounding.
#include "foundation/arithmetic.h"

#include <cmath>
#include <limits>

namespace te {

// Scales and rounds in a wider type before narrowing: mul_div in 64 bits, round in double with
// clamping.
std::int32_t mul_div(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t sum = std::int64_t{a} * b + c / 2;
    return static_cast<std::int32_t>(sum / c);
}

int round(double x)
{
    if (std::isnan(x))
        return 0;
    const double f = std::floor(x);
    const double d = x - f;
    // For -2.5 the floor is -3 and d is 0.5, which is not above 0.5, so -3 stays; 2.5 goes up to
    // 3.
    const double rounded = (x >= 0 ? d >= 0.5 : d > 0.5) ? f + 1 : f;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

}  // namespace te
