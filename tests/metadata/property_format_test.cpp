// Tests of the display texts of property values and the unit formatters.
// Every table also runs once under a German locale, whose decimal comma
// must not leak into any text.
#include "metadata/property_format.h"

#include "metadata/property_value.h"
#include "support/german_locale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the display texts with tables of rows, each holding an input and its expected text. Two
// tables of property values are joined and go through key_val::format, a third wraps direct calls
// to the unit formatters and rounding functions, and a fourth feeds parse_pair. Each table drives
// a parameterised suite, and the locale test at the end walks the same rows again in plain loops.
// Single tests cover what a row can't express, such as pointer identity and buffer limits.
te::date_t date_of(int year, int month, int day, int hour = 0)
{
    // The braces fill the calendar fields by position, leaving the last three at zero. value()
    // needs a date that exists, so rows must not use one such as 30 February.
    return te::date_t::from_civil({year, month, day, hour, 0, 0, 0}).value();
}

// Midnight of the day as the 32-bit count that the tests hand to of_int for Created values.
std::int32_t seconds_of(int year, int month, int day)
{
    return date_of(year, month, day).to_seconds_since_2000();
}

// One value, the two switches passed to format, and the text expected back. The name becomes part
// of a GoogleTest name, so it must be unique within its suite and hold only letters, digits or
// underscores.
struct format_case {
    const char* name;
    prop::key_val value;
    bool approximate;
    bool compact;
    const char* expected;
};

// Sizes, durations, exposures, apertures, dimensions and megapixels.
std::vector<format_case> measure_cases()
{
    using prop::key_val;
    // Taking these functions through auto works only while each has a single overload.
    const auto real = key_val::of_real;
    const auto integer = key_val::of_int;
    const auto pair = key_val::of_pair;
    // Approximate texts keep about one leading digit: 0.008s is 1/125s exactly but 1/100s
    // approximately, 0.004s goes from 250 to 1/300s, and 4000x3000 is 12 megapixels shown as 10.
    // The duration 3725 is 1 hour, 2 minutes and 5 seconds, or 62 minutes rounded to 60. An
    // aperture of 5 is an APEX value, 2^(5/2) = 5.66, shown as f/5.6. Extreme input is clamped:
    // 1e30 stops at the largest 32-bit integer for exposures and at f/32.0 for apertures, and a
    // negative size reads 1kb.
    return {
        {"SizeExact", real(prop::size, 1572864.0f), false, false, "1.5mb"},
        {"SizeApproximate", real(prop::size, 1572864.0f), true, false, "2mb"},
        {"SizeTiny", real(prop::size, 500.0f), false, false, "1kb"},
        {"SizeGigabytes", real(prop::size, 3.0f * 1073741824.0f), false, false, "3gb"},
        {"SizeNegative", real(prop::size, -5000.0f), false, false, "1kb"},
        {"DurationExact", integer(prop::duration, 3725), false, false, "1:02:05"},
        {"DurationApproximate", integer(prop::duration, 3725), true, false, "60 minutes"},
        {"DurationSeconds", integer(prop::duration, 45), false, false, "45"},
        {"DurationSecondsApproximate", integer(prop::duration, 45), true, false, "50 seconds"},
        {"DurationSixtyHours", integer(prop::duration, 216000), false, false, "60:00:00"},
        {"ExposureExact", real(prop::exposure, 0.008f), false, false, "1/125s"},
        {"ExposureApproximate", real(prop::exposure, 0.008f), true, false, "1/100s"},
        {"ExposureQuarterThousandth", real(prop::exposure, 0.004f), true, false, "1/300s"},
        {"ExposureNearlyOneSecond", real(prop::exposure, 0.9999f), true, false, "1s"},
        {"ExposureLong", real(prop::exposure, 2.4f), false, false, "2s"},
        {"ExposureHuge", real(prop::exposure, 1e30f), false, false, "2147483647s"},
        {"ApertureApex", real(prop::aperture, 5.0f), false, false, "f/5.6"},
        {"ApertureHuge", real(prop::aperture, 1e30f), false, false, "f/32.0"},
        {"FNumber", real(prop::f_number, 2.8f), false, false, "f/2.8"},
        {"DimensionsExact", pair(prop::dimensions, 1920, 1080), false, false, "1920x1080"},
        {"DimensionsFullHd", pair(prop::dimensions, 1920, 1080), true, false, "1080p"},
        {"DimensionsFourK", pair(prop::dimensions, 4096, 2000), true, false, "4K"},
        {"DimensionsEightK", pair(prop::dimensions, 7680, 4320), true, false, "8K"},
        {"DimensionsUhd", pair(prop::dimensions, 3840, 2160), true, false, "UHD"},
        {"DimensionsWuxga", pair(prop::dimensions, 1920, 1200), true, false, "WUXGA"},
        {"DimensionsHd", pair(prop::dimensions, 1280, 720), true, false, "720p"},
        {"DimensionsPhoto", pair(prop::dimensions, 4000, 3000), true, false, "10 megapixels"},
        {"DimensionsPhotoCompact", pair(prop::dimensions, 4000, 3000), true, true, "10"},
        {"MegapixelsSmall", real(prop::megapixels, 0.5f), false, false, "0.5 megapixels"},
        {"MegapixelsTiny", real(prop::megapixels, 0.05f), false, true, "0.1"},
        {"MegapixelsRounded", real(prop::megapixels, 12.4f), false, true, "10"},
    };
}

// Ratings, empty values, tracks, places, sounds and the plain numbers.
std::vector<format_case> value_cases()
{
    using prop::key_val;
    // The same shorthands as in measure_cases, kept local to each table.
    const auto real = key_val::of_real;
    const auto integer = key_val::of_int;
    const auto pair = key_val::of_pair;
    // An empty value gives a word such as Unrated only in approximate form, and a rating of 9
    // gives no text at all. A count of 0 drops the slash, so 3 and 0 read "3". Both 180 and -180
    // mean that no latitude is set. Sample rates show tenths of a kHz only when that digit isn't
    // zero: 44100 is 44.1kHz, but 22050 is 22.05 and reads 22kHz. At 1000 the unit is still Hz.
    return {
        {"RatingEmptyApproximate", integer(prop::rating, 0), true, false, "Unrated"},
        {"RatingEmptyExact", integer(prop::rating, 0), false, false, ""},
        {"RatingOne", integer(prop::rating, 1), false, false, "1 star"},
        {"RatingThree", integer(prop::rating, 3), false, false, "3 stars"},
        {"RatingCompact", integer(prop::rating, 3), false, true, "3"},
        {"RatingOutOfRange", integer(prop::rating, 9), false, false, ""},
        {"AlbumEmptyApproximate", key_val(prop::album), true, false, "No Album"},
        {"TagEmptyApproximate", key_val(prop::tag), true, false, "Untagged"},
        {"CreatedEmptyApproximate", key_val(prop::created), true, false, "Undated"},
        {"TrackWithCount", pair(prop::track, 3, 12), false, false, "3/12"},
        {"TrackAlone", pair(prop::track, 3, 0), false, false, "3"},
        {"DiskWithCount", pair(prop::disk, 1, 2), false, false, "1/2"},
        {"LatitudeUnset", real(prop::latitude, 180.0f), false, false, ""},
        {"LatitudeUnsetNegative", real(prop::latitude, -180.0f), false, false, ""},
        {"LatitudePlace", real(prop::latitude, 51.5f), false, false, "51.50000"},
        {"LongitudeWest", real(prop::longitude, -0.125f), false, false, "-0.12500"},
        {"SampleRateExact", integer(prop::sample_rate, 44100), false, false, "44.1kHz"},
        {"SampleRateApproximate", integer(prop::sample_rate, 44100), true, false, "44kHz"},
        {"SampleRateRound", integer(prop::sample_rate, 48000), false, false, "48kHz"},
        {"SampleRateNoTenths", integer(prop::sample_rate, 22050), false, false, "22kHz"},
        {"SampleRateLow", integer(prop::sample_rate, 1000), false, false, "1000Hz"},
        {"Iso", integer(prop::iso, 400), false, false, "ISO400"},
        {"FocalLength", real(prop::focal_length, 35.4f), false, false, "35mm"},
        {"FocalLengthShort", real(prop::focal_length, 0.55f), false, false, "0.6mm"},
        {"Streams", integer(prop::streams, 2), false, false, "2"},
        {"Year", integer(prop::year, 2019), false, false, "2019"},
        {"OtherInteger", integer(prop::season, -3), false, false, "-3"},
        {"CreatedApproximate", integer(prop::created, seconds_of(2019, 7, 14)), true, false, "July 2019"},
    };
}

// Joins both value tables into one list, built afresh on each call, for the parameterised suite
// and the locale test alike.
std::vector<format_case> format_cases()
{
    // The loop may move rows out of value_cases() because that vector is a temporary, which the
    // range-for keeps alive until the loop ends.
    std::vector<format_case> cases = measure_cases();
    for (format_case& c : value_cases())
        cases.push_back(std::move(c));
    return cases;
}

// Holds no state of its own; it only ties the suite to its row type.
class PropertyFormat : public testing::TestWithParam<format_case> {};

TEST_P(PropertyFormat, GivesTheDisplayText)
{
    const format_case& c = GetParam();
    char out[64];
    // The returned pointer is checked instead of out, because it may point elsewhere: a text value
    // gives back its interned text.
    EXPECT_STREQ(c.value.format(out, sizeof out, c.approximate, c.compact), c.expected);
}

// The lambda names each test after its row, so a failure reads
// Values/PropertyFormat.GivesTheDisplayText/SizeExact and not a bare index.
INSTANTIATE_TEST_SUITE_P(Values, PropertyFormat, testing::ValuesIn(format_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyFormatText, TextValueIsItsOwnInternedText)
{
    const str::cached text = str::string_pool::instance().intern("Holiday");
    const auto value = prop::key_val::of_text(prop::album, text);
    char out[64];
    // Compares the two addresses, not the characters, so a copy of the text in out would fail.
    EXPECT_EQ(value.format(out, sizeof out, false, false), text.c_str());
}

TEST(PropertyFormatText, ExactDateUsesTheLocaleTextOnlyWhenPlausible)
{
    char out[64];
    const auto plausible = prop::key_val::of_int(prop::created, seconds_of(2019, 7, 14));
    // The wording of an exact date depends on the locale, so only its presence can be asserted.
    EXPECT_STRNE(plausible.format(out, sizeof out, false, false), "");
    // The exact form gives no text for 1970, while the approximate form on the next line still
    // names a month in 1850.
    EXPECT_STREQ(prop::format_date(date_of(1970, 1, 1), out, sizeof out, false), "");
    EXPECT_STREQ(prop::format_date(date_of(1850, 3, 2), out, sizeof out, true), "March 1850");
}

TEST(PropertyFormatText, NeverWritesPastTheBuffer)
{
    char out[12];
    // The fill makes a stray write visible. The size passed below is 8, less than the real 12, so
    // an overrun stays inside the array and can be examined.
    std::memset(out, 'x', sizeof out);
    prop::format_megapixels(3.0, out, 8, /*compact=*/false);
    // Seven characters and the NUL use up the 8 bytes.
    EXPECT_STREQ(out, "3 megap");
    // Index 9 is the telling byte: the uncut text "3 megapixels" has an x at index 8, which would
    // look like the fill, but an e at index 9.
    EXPECT_EQ(out[9], 'x');
    const auto latitude = prop::key_val::of_real(prop::latitude, -123.456f);
    // A size of 5 leaves room for four characters and the NUL, so the cut falls before the decimal
    // point.
    EXPECT_STREQ(latitude.format(out, 5, false, false), "-123");
}

// Holds a call instead of a finished text, so that the formatter runs when the test does, under
// the locale in force at that moment.
struct unit_case {
    const char* name;
    std::function<std::string()> run;
    const char* expected;
};

// Copies the text at once, before another row writes to the buffer they share. The pointer must
// not be null.
std::string text_of(const char* text)
{
    return text;
}

// The shortest text of a double, independent of the C locale.
std::string number_text(double v)
{
    // The shortest form of a double takes at most 24 characters, so 32 are enough and the error
    // code needs no check.
    char digits[32];
    // to_chars writes no NUL, so the string is built from the start and end pointers.
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

// Rows for functions called directly, without a key_val. Results that are numbers are turned into
// text so that one suite can compare them all.
std::vector<unit_case> unit_cases()
{
    // Static because the rows outlive this call, and because a lambda without captures can name
    // only a static buffer. All text rows share it, so they must not run at the same time.
    static char out[64];
    // The top size, 2^64 - 1, is just under 17179869184gb and is cut to .9, not rounded up.
    // round_size works in the value's own unit: 15000 is 14.6kb, rounded to 10kb or 10240, while
    // 2^63 - 1 drops to 2^63 - 2^40 and so can't overflow. round_nicely turns 250 into 300 and NaN
    // into 0. nearest_f_number takes an APEX value: 0 means 2^0 = 1, and 2 * log2(2.15) means
    // 2.15, nearer to 2.2 than to 2. megapixel_step counts tenths: 12.4 rounds to 10, giving 100.
    return {
        {"SizeKilobytesExact", [] { return text_of(prop::format_size(1536, out, 64, false)); }, "1.5kb"},
        {"SizeZero", [] { return text_of(prop::format_size(0, out, 64, false)); }, "1kb"},
        {"SizeTopOfRange", [] { return text_of(prop::format_size(~0ull, out, 64, false)); }, "17179869183.9gb"},
        {"SizeTopOfRangeApproximate", [] { return text_of(prop::format_size(~0ull, out, 64, true)); }, "17179869183gb"},
        {"RoundSizeBelowKilobyte", [] { return std::to_string(prop::round_size(1000)); }, "1000"},
        {"RoundSizeNegative", [] { return std::to_string(prop::round_size(-5000)); }, "-5000"},
        {"RoundSizeKilobytes", [] { return std::to_string(prop::round_size(1536)); }, "2048"},
        {"RoundSizeTensOfKilobytes", [] { return std::to_string(prop::round_size(15000)); }, "10240"},
        {"RoundSizeMegabytes", [] { return std::to_string(prop::round_size(1572864)); }, "2097152"},
        {"RoundSizeHundredsOfMegabytes", [] { return std::to_string(prop::round_size(130 << 20)); }, "104857600"},
        {"RoundSizeTerabytes", [] { return std::to_string(prop::round_size(3ll << 40)); }, "3298534883328"},
        {"RoundSizeTop", [] { return std::to_string(prop::round_size(0x7FFFFFFFFFFFFFFFll)); }, "9223370937343148032"},
        {"DurationMinutes", [] { return text_of(prop::format_duration(65, out, 64, false)); }, "1:05"},
        {"DurationZero", [] { return text_of(prop::format_duration(0, out, 64, false)); }, ""},
        {"DurationZeroApproximate", [] { return text_of(prop::format_duration(0, out, 64, true)); }, ""},
        {"DurationHoursApproximate", [] { return text_of(prop::format_duration(3 * 3600, out, 64, true)); }, "3 hours"},
        {"DurationTenSecondsApproximate", [] { return text_of(prop::format_duration(10, out, 64, true)); }, "10 seconds"},
        {"DurationNinetyFiveApproximate", [] { return text_of(prop::format_duration(95, out, 64, true)); }, "2 minutes"},
        {"SampleRateZero", [] { return text_of(prop::format_sample_rate(0, out, 64, false)); }, ""},
        {"SampleRateNegative", [] { return text_of(prop::format_sample_rate(-8000, out, 64, false)); }, ""},
        {"MegapixelsZero", [] { return text_of(prop::format_megapixels(0, out, 64, false)); }, ""},
        {"MegapixelsLarge", [] { return text_of(prop::format_megapixels(1234, out, 64, false)); }, "1000 megapixels"},
        {"RoundNicelySmall", [] { return std::to_string(prop::round_nicely(4.4)); }, "4"},
        {"RoundNicelyTens", [] { return std::to_string(prop::round_nicely(125)); }, "100"},
        {"RoundNicelyHundreds", [] { return std::to_string(prop::round_nicely(250)); }, "300"},
        {"RoundNicelyThousands", [] { return std::to_string(prop::round_nicely(1499.4)); }, "1000"},
        {"RoundNicelyNan", [] { return std::to_string(prop::round_nicely(std::nan(""))); }, "0"},
        {"FNumberOfZero", [] { return number_text(prop::nearest_f_number(0)); }, "1"},
        {"FNumberBelowTable", [] { return number_text(prop::nearest_f_number(-10)); }, "0.7"},
        {"FNumberAboveTable", [] { return number_text(prop::nearest_f_number(40)); }, "32"},
        {"FNumberNearerLower", [] { return number_text(prop::nearest_f_number(2 * std::log2(2.05))); }, "2"},
        {"FNumberNearerUpper", [] { return number_text(prop::nearest_f_number(2 * std::log2(2.15))); }, "2.2"},
        {"MegapixelStepZero", [] { return std::to_string(prop::megapixel_step(0)); }, "0"},
        {"MegapixelStepTiny", [] { return std::to_string(prop::megapixel_step(0.05f)); }, "1"},
        {"MegapixelStepTenths", [] { return std::to_string(prop::megapixel_step(0.46f)); }, "5"},
        {"MegapixelStepWhole", [] { return std::to_string(prop::megapixel_step(12.4f)); }, "100"},
        {"YmdPlausible", [] { return text_of(prop::format_ymd(date_of(2019, 7, 4), out)); }, "2019-7-4"},
        {"YmdZeroDate", [] { return text_of(prop::format_ymd(te::date_t(), out)); }, ""},
    };
}

class UnitFormat : public testing::TestWithParam<unit_case> {};

TEST_P(UnitFormat, GivesTheText)
{
    // run() returns a std::string, so this compares characters even though expected is a plain
    // pointer.
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

// unit_cases() only collects the rows here; no formatter is called until a test invokes run.
INSTANTIATE_TEST_SUITE_P(Units, UnitFormat, testing::ValuesIn(unit_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A text and the two numbers expected from it. Zero for both is also the result for text that
// can't be read.
struct pair_case {
    const char* name;
    const char* text;
    int number;
    int count;
};

// Points and commas are skipped, so the digits of "1.5" join into 15. Spaces may come before a
// number but not before the slash. Once there is a slash both sides must be readable: "3/" gives 0
// and 0, not 3 and 0. One sign is accepted, two are not, and a number too large for an int clears
// both results.
const pair_case pair_cases[] = {
    {"NumberAndCount", "3/12", 3, 12},
    {"NumberAlone", "7", 7, 0},
    {"DigitsWithPoint", "1.5", 15, 0},
    {"DigitsWithComma", "1,2", 12, 0},
    {"Empty", "", 0, 0},
    {"Letters", "x", 0, 0},
    {"SpacesBeforeNumbers", " 3/ 4", 3, 4},
    {"TrailingText", "3/12 (disc)", 3, 12},
    {"PlusSign", "+3/4", 3, 4},
    {"NegativeNumber", "-1/4", -1, 4},
    {"SpaceBeforeSlash", "3 /4", 0, 0},
    {"MissingCount", "3/", 0, 0},
    {"MissingNumber", "/4", 0, 0},
    {"DoubleSign", "+-3/4", 0, 0},
    {"Overflow", "99999999999/2", 0, 0},
};

class ParsePair : public testing::TestWithParam<pair_case> {};

TEST_P(ParsePair, ReadsNumberAndCount)
{
    const pair_case& c = GetParam();
    // Compares both numbers together, so a half-read pair fails.
    EXPECT_EQ(prop::parse_pair(c.text), std::make_pair(c.number, c.count));
}

INSTANTIATE_TEST_SUITE_P(Texts, ParsePair, testing::ValuesIn(pair_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParsePairNull, NullTextGivesZeros)
{
    EXPECT_EQ(prop::parse_pair(nullptr), std::make_pair(0, 0));
}

TEST(ParsePairBounds, StopsAtTheEndOfItsText)
{
    // The digits after the NUL belong to another text and must not be read.
    const char text[] = {'1', '2', '/', '\0', '5', '\0'};
    // Reading past the first NUL would find the 5 and give 12 and 5. Stopping there leaves a slash
    // without a count, which gives zeros as "3/" does.
    EXPECT_EQ(prop::parse_pair(text), std::make_pair(0, 0));
}

using GermanLocale = test_support::german_locale_test;

// The fixture supplies the locale, so one test body loops over the rows instead of taking them as
// parameters.
TEST_F(GermanLocale, FormatsTheSameNumbers)
{
    for (const format_case& c : format_cases()) {
        // The rows have no test names of their own here, so the trace tells which one failed.
        SCOPED_TRACE(c.name);
        char out[64];
        EXPECT_STREQ(c.value.format(out, sizeof out, c.approximate, c.compact), c.expected);
    }
    // The formatters run inside this loop, under the fixture's locale. Rows such as 2.2 keep their
    // point because number_text doesn't consult the locale.
    for (const unit_case& c : unit_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
    // "1.5" must still give 15 and "1,2" still 12, although the comma is now the decimal sign.
    for (const pair_case& c : pair_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prop::parse_pair(c.text), std::make_pair(c.number, c.count));
    }
}

}  // namespace
