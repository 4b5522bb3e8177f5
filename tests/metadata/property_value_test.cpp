// Tests of single property values: emptiness, order and counted texts.
#include "metadata/property_value.h"

#include "foundation/date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace property_value_test {
namespace {

using prop::key_val;

// Checks single key_val objects without a set around them: when a value counts as absent, how two
// values order, how a pair is packed, and which name and text a value is counted under. Emptiness
// and order are driven by tables, whose rows become separately named tests. Dates are stored as
// integers, so seconds_of turns calendar dates into the stored form before of_int wraps them.
std::int32_t seconds_of(int year, int month, int day, int hour = 0)
{
    // A signed 32-bit count of seconds spans about 68 years on either side of 2000, so the 2060
    // row still fits.
    return te::date_t::from_civil({year, month, day, hour, 0, 0, 0}).value().to_seconds_since_2000();
}

str::cached intern(const char* text)
{
    return str::string_pool::instance().intern(text);
}

struct empty_case {
    // Becomes part of the test's name, so it must be unique within the table and hold letters and
    // digits only.
    const char* name;
    key_val value;
    bool empty;
};

// Emptiness depends on the key's type. A coordinate is unset at 180 degrees either way, not at 0,
// so a key built without a value cannot simply start a latitude at zero. Other reals are empty
// when within a hair of zero on either side, and a pair only when both halves are zero. An integer
// is empty at 0 but not at -1.
std::vector<empty_case> empty_cases()
{
    return {
        {"NullKey", key_val::of_int(prop::null, 5), true},
        {"LatitudeZero", key_val::of_real(prop::latitude, 0.0f), false},
        {"LatitudeUnset", key_val(prop::latitude), true},
        {"LatitudeMinus180", key_val::of_real(prop::latitude, -180.0f), true},
        {"LongitudeNear180", key_val::of_real(prop::longitude, 179.9f), false},
        {"RatingZero", key_val::of_int(prop::rating, 0), true},
        {"RatingNegative", key_val::of_int(prop::rating, -1), false},
        {"SizeTiny", key_val::of_real(prop::size, 0.0000001f), true},
        {"SizeByte", key_val::of_real(prop::size, 1.0f), false},
        {"FocalLengthNegativeTiny", key_val::of_real(prop::focal_length, -0.0000001f), true},
        {"DateZero", key_val::of_int(prop::created, 0), true},
        {"DatePlausible", key_val::of_int(prop::created, seconds_of(2019, 7, 14)), false},
        {"DateEpoch1970", key_val::of_int(prop::created, seconds_of(1970, 1, 1, 12)), true},
        {"DateEpoch1904", key_val::of_int(prop::created, seconds_of(1904, 1, 1)), true},
        {"DateFarFuture", key_val::of_int(prop::created, seconds_of(2060, 1, 1)), true},
        {"TextNull", key_val(prop::album), true},
        {"TextEmpty", key_val::of_text(prop::album, intern("")), true},
        {"TextSet", key_val::of_text(prop::album, intern("x")), false},
        {"PairZero", key_val::of_pair(prop::dimensions, 0, 0), true},
        {"PairHeightOnly", key_val::of_pair(prop::dimensions, 0, 1), false},
    };
}

class PropertyEmpty : public testing::TestWithParam<empty_case> {};

TEST_P(PropertyEmpty, TellsAbsentValues)
{
    EXPECT_EQ(GetParam().value.is_empty(), GetParam().empty);
}

// The generator puts the row's name into the test name, so a failure shows "LatitudeZero" instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Values, PropertyEmpty, testing::ValuesIn(empty_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// With today given, a date counts up to that day and no further.
TEST(PropertyEmpty, DatesCountUpToAGivenToday)
{
    // Gives the day number that is_empty takes as today; the result is dereferenced unchecked, so
    // the date must be valid.
    const auto day = [](int year, int month, int d) {
        return te::date_t::from_civil(te::civil_time{year, month, d, 0, 0, 0, 0})->day_number();
    };
    const key_val taken = key_val::of_int(prop::created, seconds_of(2019, 7, 14));
    // The limit is inclusive: a photo taken on 14 July counts when today is 14 July, but is in the
    // future, and so absent, when today is the 13th.
    EXPECT_FALSE(taken.is_empty(day(2019, 7, 14)));
    EXPECT_TRUE(taken.is_empty(day(2019, 7, 13)));
    // Being earlier than today does not rescue the 1970 epoch date.
    EXPECT_TRUE(key_val::of_int(prop::created, seconds_of(1970, 1, 1, 12)).is_empty(day(2019, 7, 14)));
    EXPECT_FALSE(key_val::of_int(prop::rating, 3).is_empty(0));  // other types ignore today
}

TEST(PropertyPair, KeepsLowSixteenBitsOfEachHalf)
{
    // 70000 does not fit in 16 bits and wraps to 4464, or 0x1170, in the low half. -2 becomes
    // 0xFFFE in the high half and reads back with its sign, which gives 0xFFFE1170 as a whole.
    const auto value = key_val::of_pair(prop::dimensions, 70000, -2);
    EXPECT_EQ(value.pair_first(), 70000 - 65536);
    EXPECT_EQ(value.pair_second(), -2);
    EXPECT_EQ(value.value.u, 0xFFFE1170u);
}

struct compare_case {
    const char* name;
    key_val a;
    key_val b;
    bool approximate;
    // Compared for equality, so compare must return exactly -1, 0 or 1; -1 means that a sorts
    // before b.
    int expected;
};

// The key's code decides first, then the value by type. Numbers and dates run from high to low, so
// rating 5 precedes 3 and the later day comes first, while times within one day tie. Texts ascend
// without regard to case. Track pairs look at the second half first: (9, 1) follows (1, 2) because
// 1 is below 2, and the first half settles equal seconds. Megapixel values that are shown alike
// tie, as 12 and 8 do.
std::vector<compare_case> compare_cases()
{
    return {
        {"LowerCodeFirst", key_val::of_int(prop::created, 1), key_val::of_text(prop::album, intern("a")), false, -1},
        {"RatingsDescend", key_val::of_int(prop::rating, 5), key_val::of_int(prop::rating, 3), false, -1},
        {"IsoAscendingIsLater", key_val::of_int(prop::iso, 100), key_val::of_int(prop::iso, 200), false, 1},
        {"EqualIntegers", key_val::of_int(prop::iso, 100), key_val::of_int(prop::iso, 100), false, 0},
        {"TextsAscendIgnoringCase", key_val::of_text(prop::album, intern("abc")),
         key_val::of_text(prop::album, intern("ABD")), false, -1},
        {"TextsEqualIgnoringCase", key_val::of_text(prop::album, intern("Beach")),
         key_val::of_text(prop::album, intern("beach")), true, 0},
        {"SameDayEqual", key_val::of_int(prop::created, seconds_of(2019, 7, 14, 10)),
         key_val::of_int(prop::created, seconds_of(2019, 7, 14, 23)), false, 0},
        {"LaterDayFirst", key_val::of_int(prop::created, seconds_of(2019, 7, 15)),
         key_val::of_int(prop::created, seconds_of(2019, 7, 14, 23)), false, -1},
        {"MegapixelsByShownText", key_val::of_real(prop::megapixels, 100), key_val::of_real(prop::megapixels, 20),
         false, -1},
        {"MegapixelsShownAlike", key_val::of_real(prop::megapixels, 12), key_val::of_real(prop::megapixels, 8),
         false, 0},
        {"RealsDescend", key_val::of_real(prop::focal_length, 50), key_val::of_real(prop::focal_length, 35), false,
         -1},
        {"ApproximateExposures", key_val::of_real(prop::exposure, 1 / 125.0f),
         key_val::of_real(prop::exposure, 1 / 100.0f), true, 0},
        {"PairsByCountThenNumber", key_val::of_pair(prop::track, 9, 1), key_val::of_pair(prop::track, 1, 2), false,
         1},
        {"PairsByNumber", key_val::of_pair(prop::track, 2, 5), key_val::of_pair(prop::track, 1, 5), false, -1},
    };
}

class PropertyCompare : public testing::TestWithParam<compare_case> {};

TEST_P(PropertyCompare, OrdersByCodeThenValue)
{
    const compare_case& c = GetParam();
    EXPECT_EQ(c.a.compare(c.b, c.approximate), c.expected);
    // Swapping the sides must flip the sign and keep a tie a tie; sorting by compare relies on
    // that.
    EXPECT_EQ(c.b.compare(c.a, c.approximate), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, PropertyCompare, testing::ValuesIn(compare_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyValueKey, CountsShortTextsAndApproximateNumbers)
{
    const auto rating = key_val::of_int(prop::rating, 3).value_key();
    EXPECT_STREQ(rating.first, "Rating");
    EXPECT_STREQ(rating.second, "3");
    // An address check: the text made from the number is pooled too, so counted texts can be told
    // apart by pointer.
    EXPECT_EQ(rating.second, intern("3").c_str());

    // 1572864 bytes are 1.5 times 1048576, and the approximate text rounds that up to "2mb".
    const auto size = key_val::of_real(prop::size, 1572864.0f).value_key();
    EXPECT_STREQ(size.second, "2mb");

    const std::string long_text(65, 'a');
    // One character past the limit, the text is not counted. Both pointers are then null, so users
    // of value_key must test for that before reading.
    const auto too_long = key_val::of_text(prop::album, intern(long_text.c_str())).value_key();
    EXPECT_EQ(too_long.first, nullptr);
    EXPECT_EQ(too_long.second, nullptr);

    // Exactly 64 characters still count, which fixes the limit as inclusive.
    const std::string limit_text(64, 'a');
    const auto at_limit = key_val::of_text(prop::album, intern(limit_text.c_str())).value_key();
    EXPECT_STREQ(at_limit.first, "Album");
    EXPECT_EQ(at_limit.second, intern(limit_text.c_str()).c_str());
}

}  // namespace
}  // namespace property_value_test
