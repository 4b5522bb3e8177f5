// Tests of formatting into strings, durations and number reading.
#include "foundation/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(Format, FormatsIntoString)
{
    EXPECT_EQ(str::format("%s=%d", "caf\xC3\xA9", 42), "caf\xC3\xA9=42");
    EXPECT_EQ(str::format("%.2f", 1.5), "1.50");
    // Long enough to show a result cut to a modest fixed buffer.
    const std::string long_text(5000, 'x');
    EXPECT_EQ(str::format("[%s]", long_text.c_str()), "[" + long_text + "]");
    EXPECT_EQ(str::format("%s", ""), "");
}

TEST(FormatDuration, HoursMinutesSeconds)
{
    // The leading part is not padded, later ones have two digits: 3725 = 1 * 3600 + 2 * 60 + 5
    // gives 1:02:05. Hours do not wrap into days. In a negative duration each part carries its own
    // sign, so -8 fills both places without a zero.
    const struct {
        std::int32_t seconds;
        const char* text;
    } cases[] = {
        {0, "0"},        {7, "7"},           {59, "59"},         {60, "1:00"},
        {65, "1:05"},    {3600, "1:00:00"},  {3725, "1:02:05"},  {90000, "25:00:00"},
        {360000, "100:00:00"},
        {std::numeric_limits<std::int32_t>::max(), "596523:14:07"},
        {std::numeric_limits<std::int32_t>::min(), "-596523:-14:-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The longest text here, for the smallest value, has 14 characters and a terminator.
        char out[32];
        EXPECT_STREQ(str::format_duration(c.seconds, out), c.text);
    }
}

// Ranges are handed over in exactly sized heap blocks without a
// terminator, so that AddressSanitizer reports a read past the end.
str::text_range exact(const std::vector<char>& bytes)
{
    // The range points into the vector, so callers keep the vector in a named variable while they
    // use the range.
    return {bytes.data(), bytes.data() + bytes.size()};
}

std::vector<char> bytes_of(const char* text)
{
    return std::vector<char>(text, text + std::char_traits<char>::length(text));
}

TEST(ParseDigits, CollectsEveryDigit)
{
    // Digits are joined across whatever lies between them: 1/250 gives 1250, and -12 loses its
    // sign. 4294967297 is 2^32 + 1 and wraps to 1 in 32 bits.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"1/250", 1250}, {"", 0}, {"abc", 0}, {"-12", 12}, {"f/2.8", 28}, {"4294967297", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bytes = bytes_of(c.text);
        EXPECT_EQ(str::parse_digits(exact(bytes)), c.value);
    }
}

TEST(ParseDouble, ReadsLooseNumbers)
{
    // Blanks may stand before and after the sign, an exponent mark without digits is ignored, and
    // overflow gives infinity where underflow gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1e5", 100000},     {"-2.5E-3", -0.0025}, {"  + 7", 7},    {".5", 0.5},
        {"1e", 1},           {"12abc", 12},        {"5.", 5},       {"", 0},
        {"   ", 0},          {"-", 0},             {"\t-\t3.25", -3.25},
        {"1.5e+2", 150},     {"2E-9", 2e-9},       {"abc", 0},      {"1e400", HUGE_VAL},
        {"1e-400", 0},       {"7e99999999999999999999", HUGE_VAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto bytes = bytes_of(c.text);
        const double got = str::parse_double(exact(bytes));
        // Infinity needs an exact comparison, since the difference of two infinities is NaN and
        // would fail EXPECT_NEAR. The tolerance below is relative, so an expected 0 must be met
        // exactly.
        if (std::isinf(c.value))
            EXPECT_EQ(got, c.value);
        else
            EXPECT_NEAR(got, c.value, std::abs(c.value) * 1e-15);
    }
}

TEST(ParseDouble, ScalesByRepeatedMultiplication)
{
    // Stored values were always read this way; the bits must not change.
    EXPECT_EQ(str::parse_double("1e5"), 100000.0);
    EXPECT_EQ(str::parse_double("0.1"), 1 * 0.1);
    // Not the double nearest to 1e-8: the rounding errors of the repeated steps are part of the
    // expected result.
    EXPECT_EQ(str::parse_double("1e-8"), 1.0000000000000005e-8);
    // The order matters for the last bits: 3 is first scaled by the factor for eight places, then
    // by 0.1 for the ninth.
    EXPECT_EQ(str::parse_double("3e-9"), 3 * 1.0000000000000005e-8 * 0.1);
}

}  // namespace
