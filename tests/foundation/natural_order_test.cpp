// Tests of the natural order of names and the leading-article test.
#include "foundation/natural_order.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reduces a comparison result to -1, 0 or 1, since the cases fix the direction and not the size of
// the result: for -7 it gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

struct order_case {
    const char* name;
    const char* a;
    const char* b;
    // Expected sign for a against b. The test also swaps the arguments and expects the negative,
    // so a 0 must hold both ways.
    int sign;
};

// The two long numbers have 20 and 21 digits, more than a 64-bit integer holds, so they cannot be
// ordered by converting them. A leading zero switches to digit by digit: x010 comes before x2
// because 0 < 2, although 10 > 2.
const order_case order_cases[] = {
    {"DigitsByValue", "img2", "img10", -1},
    {"LongNumbers", "photo 99999999999999999999", "photo 100000000000000000000", -1},
    {"SameLengthNumbers", "x19", "x21", -1},
    {"NumberThenText", "a10b", "a10c", -1},
    {"EqualNumbersThenValue", "12 b", "12 a", 1},
    {"CaseIgnored", "IMG2", "img2", 0},
    {"BlanksIgnored", "a b", "ab", 0},
    {"LeadingBlanks", "  x", "x", 0},
    {"LeadingZeroFromLeft", "x01", "x1", -1},
    {"ZeroRunDigitByDigit", "x010", "x2", -1},
    {"ShorterZeroRunFirst", "x0", "x00", -1},
    {"SameText", "Holiday 2019", "Holiday 2019", 0},
    {"PrefixFirst", "abc", "abcd", -1},
    {"NonAsciiBeforeAscii", "\xC3\xA9t\xC3\xA9", "apple", -1},
    {"AccentedLetterFolds", "\xC3\x89" "a", "\xC3\x89" "b", -1},
    {"NullIsEmpty", nullptr, "", 0},
    {"NullBeforeText", nullptr, "a", -1},
};

class NaturalOrder : public testing::TestWithParam<order_case> {};

TEST_P(NaturalOrder, OrdersAsPeopleCount)
{
    const auto& c = GetParam();
    EXPECT_EQ(sign(str::natural_compare(c.a, c.b)), c.sign);
    EXPECT_EQ(sign(str::natural_compare(c.b, c.a)), -c.sign);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Names, NaturalOrder, testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartsWithThe, NeedsBlankOrDotAfterArticle)
{
    const struct {
        const char* text;
        bool starts;
    } cases[] = {
        {"The Beatles", true}, {"the.end", true}, {"THE\tx", true}, {"Theatre", false},
        {"The", false},        {"Th", false},      {"", false},       {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(str::starts_with_the(c.text), c.starts);
    }
}

}  // namespace
