// Tests of integer scaling and rounding.
#include "foundation/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A half goes up, not away from zero: 7 * 3 / 2 = 10.5 gives 11, but -7 / 2 = -3.5 gives -3.
// 100000 * 100000 needs more than 32 bits before the division. A zero divisor gives -1.
TEST(MulDiv, RoundsHalvesUpInSixtyFourBits)
{
    const struct {
        std::int32_t a, b, c, result;
    } cases[] = {
        {7, 3, 2, 11},
        {100000, 100000, 1000, 10000000},
        {5, 5, 0, -1},
        {-7, 1, 2, -3},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {std::numeric_limits<std::int32_t>::max(), 2, 2, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<std::int32_t>::min(), -1, 1, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
        EXPECT_EQ(te::mul_div(c.a, c.b, c.c), c.result);
    }
}

// Unlike mul_div, -2.5 gives -3. The first row is the largest double below 0.5: adding 0.5 and
// cutting off would make it 1. NaN gives 0, and values beyond int stop at its ends.
TEST(Round, HalvesAwayFromZero)
{
    const struct {
        double x;
        int result;
    } cases[] = {
        {0.49999999999999994, 0}, {0.5, 1},   {1.5, 2},   {2.5, 3},    {-1.5, -2},
        {-2.5, -3},               {-2.3, -2}, {-2.7, -3}, {-0.5, -1}, {std::nan(""), 0},
        {1e300, std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<int>::min()},
        {HUGE_VAL, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(te::round(c.x), c.result);
    }
}

}  // namespace
