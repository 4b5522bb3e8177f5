// Tests of dates: calendar arithmetic, FILETIME and POSIX conversions,
// plausibility, the property form, and the readers and locale texts.
#include "foundation/date.h"
#include "platform/civil_calendar.h"
#include "platform/date_locale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The milliseconds are zero. EXPECT is used because ASSERT cannot return from a function with a
// result; a refused date marks the test as failed and the default date lets it go on.
te::date_t make_date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const auto date = te::date_t::from_civil({year, month, day, hour, minute, second, 0});
    EXPECT_TRUE(date) << year << "-" << month << "-" << day;
    return date.value_or(te::date_t());
}

// Gives dates a readable form for comparison. A value without a civil form becomes "none", which
// matches no expected date.
std::string ymd_hms(te::date_t date)
{
    const auto t = date.to_civil();
    if (!t)
        return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day,
                  t->hour, t->minute, t->second);
    return text;
}

TEST(CivilCalendar, EveryDayRoundTripsAndFollowsTheDayBefore)
{
    // Day 0 anchors the chain. Each later day is checked against the one before it, so an error
    // cannot hide behind two conversions that are wrong in the same way.
    te::civil_time before = te::civil_from_days_since_1601(0);
    EXPECT_EQ(before, (te::civil_time{1601, 1, 1}));
    // 1601 to beyond 2500: every month length and leap rule is crossed.
    for (std::int64_t day = 1; day < 330'000; ++day) {
        const te::civil_time t = te::civil_from_days_since_1601(day);
        // Stops at the first mismatch; EXPECT would go on to report hundreds of thousands of
        // failures.
        ASSERT_EQ(te::days_since_1601(t.year, t.month, t.day), day);
        const bool next_in_month = t.day == before.day + 1 && t.month == before.month;
        // The previous day must have been the last of its month. In 1900, which is no leap year, 1
        // March may follow only 28 February; 1 January needs both month 12 and the year before.
        const bool next_month = t.day == 1 && before.day == te::days_in_month(before.year, before.month)
                                && (t.month == before.month + 1 || (t.month == 1 && before.month == 12
                                                                    && t.year == before.year + 1));
        ASSERT_TRUE(next_in_month || next_month) << t.year << "-" << t.month << "-" << t.day;
        before = t;
    }
}

struct civil_case {
    const char* name;
    te::civil_time time;
    // Counts 100-nanosecond ticks since the start of 1601, so 0 is a valid expectation and refusal
    // needs the empty optional.
    std::optional<std::uint64_t> filetime;  // nothing: refused
};

// The refused rows each break one limit. LeapDay2000 lies 31 + 28 = 59 days after 1 January.
// LastMoment is the last millisecond of the year 30827, still below 2^63.
const civil_case civil_cases[] = {
    {"FirstDay", {1601, 1, 1}, 0},
    {"PosixEpoch", {1970, 1, 1}, 116'444'736'000'000'000},
    {"Year2000", {2000, 1, 1}, 125'911'584'000'000'000},
    {"LeapDay2000", {2000, 2, 29}, 125'911'584'000'000'000 + 59 * te::date_t::ticks_per_day},
    {"LeapDay2020", {2020, 2, 29, 12, 30, 15, 250}, 132'274'530'152'500'000},
    {"LastMoment", {30827, 12, 31, 23, 59, 59, 999}, 0x7FFF35F4F06C58F0},
    {"Before1601", {1600, 12, 31}, std::nullopt},
    {"After30827", {30828, 1, 1}, std::nullopt},
    {"February30", {2019, 2, 30}, std::nullopt},
    {"NoLeapDay2100", {2100, 2, 29}, std::nullopt},
    {"NoLeapDay1900", {1900, 2, 29}, std::nullopt},
    {"NoLeapDay2019", {2019, 2, 29}, std::nullopt},
    {"Month13", {2019, 13, 1}, std::nullopt},
    {"Month0", {2019, 0, 1}, std::nullopt},
    {"Day0", {2019, 1, 0}, std::nullopt},
    {"April31", {2019, 4, 31}, std::nullopt},
    {"Hour24", {2019, 1, 1, 24}, std::nullopt},
    {"Minute60", {2019, 1, 1, 0, 60}, std::nullopt},
    {"Second60", {2019, 1, 1, 0, 0, 60}, std::nullopt},
    {"Millisecond1000", {2019, 1, 1, 0, 0, 0, 1000}, std::nullopt},
    {"NegativeHour", {2019, 1, 1, -1}, std::nullopt},
};

class CivilConversion : public testing::TestWithParam<civil_case> {};

TEST_P(CivilConversion, ConvertsOrRefuses)
{
    const auto& c = GetParam();
    const auto date = te::date_t::from_civil(c.time);
    // Must stop on a mismatch: if a date came back where none is expected, the comparison below
    // would read an empty optional.
    ASSERT_EQ(date.has_value(), c.filetime.has_value());
    if (!date)
        return;
    EXPECT_EQ(date->value(), *c.filetime);
    // The way back has to restore the milliseconds too, as the 250 in LeapDay2020 shows.
    EXPECT_EQ(date->to_civil(), c.time);
}

// Names each instance after its row, so a failure shows which case broke. The row names keep to
// letters and digits, as test names require.
INSTANTIATE_TEST_SUITE_P(Table, CivilConversion, testing::ValuesIn(civil_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateCivil, ValuesBeyondTheCalendarHaveNoCivilForm)
{
    // The first value with the top bit set, just beyond the signed 64-bit range; the next line
    // takes the largest value there is.
    EXPECT_FALSE(te::date_t(0x8000'0000'0000'0000).to_civil());
    EXPECT_FALSE(te::date_t(~std::uint64_t{0}).to_civil());
}

TEST(DatePosix, ConvertsBothWaysWithinTheRange)
{
    EXPECT_EQ(te::date_t::from_posix({0, 0}).value(), 116'444'736'000'000'000u);
    // One tick is 100 nanoseconds, so 550 nanoseconds count as 5 ticks and the remaining 50 are
    // cut off, not rounded.
    EXPECT_EQ(te::date_t::from_posix({1, 550}).value(), 116'444'736'010'000'005u);
    EXPECT_EQ(ymd_hms(te::date_t::from_posix({1'563'099'630, 0})), "2019-07-14 10:20:30");
    // The first moment of 1601 is value 0, the same value that refused input gives below. A caller
    // cannot tell the two apart.
    EXPECT_EQ(te::date_t::from_posix({-te::date_t::posix_epoch_seconds, 0}).value(), 0u);
    // Before 1601 and nanoseconds out of range give no date.
    EXPECT_EQ(te::date_t::from_posix({-te::date_t::posix_epoch_seconds - 1, 0}).value(), 0u);
    // 999'999'999 is the largest nanosecond part; a full second there is refused, not carried
    // over.
    EXPECT_EQ(te::date_t::from_posix({0, 1'000'000'000}).value(), 0u);
    // Seconds are scaled to ten million ticks each, which would not fit into 64 bits here. The
    // result must be no date, not a wrapped one.
    EXPECT_EQ(te::date_t::from_posix({std::numeric_limits<std::time_t>::max(), 0}).value(), 0u);

    // The nanoseconds are multiples of 100, because a tick keeps nothing finer. The second value
    // lies before 1970: its seconds are negative while its nanoseconds still count forward.
    for (const std::timespec t : {std::timespec{0, 0}, std::timespec{-86'400, 300},
                                  std::timespec{1'563'099'630, 123'456'700}}) {
        const std::timespec back = te::date_t::from_posix(t).to_posix();
        EXPECT_EQ(back.tv_sec, t.tv_sec);
        EXPECT_EQ(back.tv_nsec, t.tv_nsec);
    }
}

TEST(DatePlausibility, AcceptsFrom1800UpToTodayExceptTheEpochDays)
{
    // A fixed day stands in for today, so the table does not depend on the clock.
    const std::uint64_t today = make_date(2019, 7, 14).day_number();
    struct row {
        const char* name;
        te::date_t date;
        bool plausible;
    };
    // Both ends of the range are included. The epoch days 1 January 1904 and 1 January 1970 are
    // refused whatever the time of day, since only the day number is compared.
    const row rows[] = {
        {"Zero", te::date_t(), false},
        {"LastDayOf1799", make_date(1799, 12, 31, 23, 59, 59), false},
        {"FirstDayOf1800", make_date(1800, 1, 1), true},
        {"PosixEpochMorning", make_date(1970, 1, 1), false},
        {"PosixEpochEvening", make_date(1970, 1, 1, 23, 59, 59), false},
        {"DayAfterPosixEpoch", make_date(1970, 1, 2), true},
        {"MacEpoch", make_date(1904, 1, 1, 12), false},
        {"Today", make_date(2019, 7, 14, 23, 59, 59), true},
        {"Tomorrow", make_date(2019, 7, 15), false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(te::is_plausible_day(r.date.day_number(), today), r.plausible);
    }
    // 199 years of 365 days are 72,635, plus 48 leap days: 49 multiples of four from 1604 to 1796,
    // less 1700.
    EXPECT_EQ(make_date(1800, 1, 1).day_number(), 72'683u);
    EXPECT_EQ(make_date(1904, 1, 1).day_number(), 110'667u);
    EXPECT_EQ(make_date(1970, 1, 1).day_number(), 134'774u);
    EXPECT_TRUE(te::date_t::now().is_valid());
    // Two days ahead, not one: if midnight passed between the calls, tomorrow would have become
    // today and would be valid.
    EXPECT_FALSE(te::date_t(te::date_t::now().value() + 2 * te::date_t::ticks_per_day).is_valid());
}

TEST(DatePropertyForm, ConvertsSecondsSince2000WithoutWrapping)
{
    // The first second of 2000 converts to 0, but 0 converts back to no date, as checked below.
    // This one moment does not survive a round trip.
    EXPECT_EQ(make_date(2000, 1, 1).to_seconds_since_2000(), 0);
    EXPECT_EQ(make_date(2000, 1, 1, 0, 0, 1).to_seconds_since_2000(), 1);
    // Negative counts are real dates before 2000, so a sign check must not be used to detect a
    // missing date.
    EXPECT_EQ(ymd_hms(te::date_t::from_seconds_since_2000(-1)), "1999-12-31 23:59:59");
    EXPECT_EQ(te::date_t::from_seconds_since_2000(0).value(), 0u);

    // The property is a signed 32-bit number, which reaches about 68 years either way from 2000.
    // The dates below are the exact last seconds at both ends.
    const std::int32_t largest = std::numeric_limits<std::int32_t>::max();
    const std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(make_date(2068, 1, 19, 3, 14, 7).to_seconds_since_2000(), largest);
    EXPECT_EQ(make_date(1931, 12, 13, 20, 45, 52).to_seconds_since_2000(), smallest);
    EXPECT_EQ(ymd_hms(te::date_t::from_seconds_since_2000(largest)), "2068-01-19 03:14:07");
    EXPECT_EQ(ymd_hms(te::date_t::from_seconds_since_2000(smallest)), "1931-12-13 20:45:52");
    // Outside the 32-bit range a date becomes "no date", never another year.
    EXPECT_EQ(make_date(2068, 1, 19, 3, 14, 8).to_seconds_since_2000(), 0);
    // Below the lower limit, which lies in December 1931.
    EXPECT_EQ(make_date(1850, 6, 1).to_seconds_since_2000(), 0);
}

TEST(DateYearMonth, IsZeroForImplausibleDates)
{
    // Year times 100 plus month: 2019 * 100 + 7 = 201907. The next line takes the earliest
    // plausible day, and the epoch day after it gives 0.
    EXPECT_EQ(make_date(2019, 7, 14, 10).year_month(), 201907);
    EXPECT_EQ(make_date(1800, 1, 1).year_month(), 180001);
    EXPECT_EQ(make_date(1970, 1, 1).year_month(), 0);
    EXPECT_EQ(te::date_t().year_month(), 0);
}

struct iso_case {
    const char* name;
    // A view, not a C string, so that a row can end in the middle of a longer text.
    std::string_view text;
    const char* expected;  // nullptr: refused
};

// In CutBeforeDay the view ends after "2019-07-" although the digits "14" follow in memory; a
// reader that ran past the end would accept it. CutAfterDay hides the time in the same way, so
// midnight is expected. An incomplete time is dropped, while a complete but impossible one such as
// 25:00:00 refuses the whole text.
const iso_case iso_cases[] = {
    {"DateAndTime", "2019-07-14T10:20:30", "2019-07-14 10:20:30"},
    {"DateOnly", "2019-07-14", "2019-07-14 00:00:00"},
    {"ZoneSuffixIgnored", "2019-07-14T10:20:30+02:00", "2019-07-14 10:20:30"},
    {"FractionIgnored", "2019-07-14T10:20:30.123Z", "2019-07-14 10:20:30"},
    {"IncompleteTimeIsMidnight", "2019-07-14T10:20", "2019-07-14 00:00:00"},
    {"LeadingBlanks", "  2019-7-4", "2019-07-04 00:00:00"},
    {"February30", "2019-02-30", nullptr},
    {"Hour25", "2019-07-14T25:00:00", nullptr},
    {"Empty", "", nullptr},
    {"Words", "July 2019", nullptr},
    {"YearOnly", "2019", nullptr},
    {"HugeField", "2019-07-99999999999999999999", nullptr},
    {"CutBeforeDay", std::string_view("2019-07-14", 8), nullptr},
    {"CutAfterDay", std::string_view("2019-07-14T10:20:30", 10), "2019-07-14 00:00:00"},
};

class DateParseIso : public testing::TestWithParam<iso_case> {};

TEST_P(DateParseIso, ReadsOrLeavesTheDate)
{
    const auto& c = GetParam();
    // A value that is neither 0 nor any expected result, so a refused read that cleared or changed
    // the date would show.
    te::date_t date(42);
    const bool read = date.parse_iso(c.text);
    EXPECT_EQ(read, c.expected != nullptr);
    // A successful read is compared as a calendar date, a refused one by its raw value, which must
    // still be 42.
    EXPECT_EQ(read ? ymd_hms(date) : std::to_string(date.value()), c.expected ? c.expected : "42");
}

INSTANTIATE_TEST_SUITE_P(Table, DateParseIso, testing::ValuesIn(iso_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct typed_case {
    const char* name;
    const char* text;
    // The two expectations differ where a row spells a month name, since each locale knows its own
    // names only.
    const char* in_c;   // expected date in the C locale; nullptr: not a date
    const char* in_de;  // expected date in de_DE
};

// Two-digit years turn over between 29 and 30: "14.07.29" is 2029 and "14.07.30" is 1930. A month
// with a year but no day reads as the first of the month if the month is a name; "7.2019" in
// digits is refused, as are bare numbers.
const typed_case typed_cases[] = {
    {"YearFirst", "2019-07-14", "2019-07-14", "2019-07-14"},
    {"YearFirstRestIgnored", "2019-07-14 and more", "2019-07-14", "2019-07-14"},
    {"YearFirstMonth13", "2019-13-01", nullptr, nullptr},
    {"DayFirstDashes", "31-12-2019", "2019-12-31", "2019-12-31"},
    {"DayFirstDots", "4.7.2019", "2019-07-04", "2019-07-04"},
    {"TwoDigitYearNew", "14.07.19", "2019-07-14", "2019-07-14"},
    {"TwoDigitYearLast", "14.07.29", "2029-07-14", "2029-07-14"},
    {"TwoDigitYearOld", "14.07.30", "1930-07-14", "1930-07-14"},
    {"EnglishMonthName", "14 Jul 2019", "2019-07-14", nullptr},
    {"EnglishDayPicture", "Sunday, 14 Jul 2019", "2019-07-14", nullptr},
    {"EnglishMonthFirst", "July 14, 2019", "2019-07-14", nullptr},
    {"EnglishMonthAndYear", "July 2019", "2019-07-01", nullptr},
    {"GermanMonthName", "14. Juli 2019", nullptr, "2019-07-14"},
    {"GermanLongForm", "Sonntag, 14. Juli 2019", nullptr, "2019-07-14"},
    {"GermanMonthAndYear", "Juli 2019", nullptr, "2019-07-01"},
    {"Blanks", "  14.07.2019  ", "2019-07-14", "2019-07-14"},
    {"Empty", "", nullptr, nullptr},
    {"BareDigit", "3", nullptr, nullptr},
    {"BareDecimal", "3.5", nullptr, nullptr},
    {"BareCommaDecimal", "3,5", nullptr, nullptr},
    {"BareYear", "2014", nullptr, nullptr},
    {"MonthAndYearNumbers", "7.2019", nullptr, nullptr},
    {"DayAndMonthNumbers", "14.7.", nullptr, nullptr},
    {"NegativeNumber", "-5", nullptr, nullptr},
    {"BeforeCalendar", "1500-01-01", nullptr, nullptr},
    {"Word", "holiday", nullptr, nullptr},
    {"February30", "30.02.2019", nullptr, nullptr},
};

struct locale_row {
    const char* locale;
    // Pointer to the column of typed_case that holds this locale's expectation, so one table
    // serves both locales.
    const char* typed_case::*expected;
};

class DateParseTyped : public testing::TestWithParam<locale_row> {};

TEST_P(DateParseTyped, ReadsTheLocaleFormsAndNeverABareNumber)
{
    const platform::date_locale locale(GetParam().locale);
    for (const auto& c : typed_cases) {
        SCOPED_TRACE(c.name);
        // The dot binds tighter than the pointer-to-member operator: this takes the parameter's
        // column pointer first, then reads that column of c.
        const char* expected = c.*GetParam().expected;
        te::date_t date(42);
        const bool read = date.parse(c.text, locale);
        EXPECT_EQ(read, expected != nullptr);
        // Typed texts carry no time, so a date that was read must be midnight. Otherwise the date
        // must have kept its starting value.
        if (read)
            EXPECT_EQ(ymd_hms(date), std::string(expected) + " 00:00:00");
        else
            EXPECT_EQ(date.value(), 42u);
    }
}

const locale_row locale_rows[] = {{"C", &typed_case::in_c}, {"de_DE.UTF-8", &typed_case::in_de}};

INSTANTIATE_TEST_SUITE_P(Locales, DateParseTyped, testing::ValuesIn(locale_rows),
                         [](const auto& info) {
                             // The locale name itself cannot serve as a test name because of its
                             // underscore, dot and hyphen.
                             return std::string(info.param.locale[0] == 'C' ? "C" : "German");
                         });

TEST(DateParseTyped, NullTextIsNoDate)
{
    // No locale is passed here, so the default argument of parse is used.
    te::date_t date(42);
    EXPECT_FALSE(date.parse(nullptr));
    EXPECT_EQ(date.value(), 42u);
}

TEST(DateUserLocale, APinnedLocaleStandsInWhileItsScopeLives)
{
    // The machine's own locale is not known in advance, so its name is noted here and compared at
    // the end.
    const std::string own = platform::date_locale::user().name();
    const te::date_t date = make_date(2012, 9, 14, 10, 0, 0);
    {
        // The object needs a name: an unnamed temporary would end with its statement and the
        // override with it.
        const platform::date_locale::scoped_user day_first("en_GB");
        EXPECT_EQ(platform::date_locale::user().name(), "en_GB");
        // Passes no locale, so the text has to follow the pinned one: the day comes before the
        // month.
        EXPECT_EQ(date.to_date_text(true), "14/09/2012");
        {
            const platform::date_locale::scoped_user german("de_DE");
            EXPECT_EQ(platform::date_locale::user().name(), "de_DE");
        }
        // The end of the inner scope brings back the outer override, not the machine's locale.
        // Scopes have to end in reverse order, as nested blocks do by themselves.
        EXPECT_EQ(platform::date_locale::user().name(), "en_GB");
    }
    EXPECT_EQ(platform::date_locale::user().name(), own);
}

TEST(DateTexts, FollowTheLocale)
{
    const platform::date_locale c("C");
    const platform::date_locale german("de_DE.UTF-8");
    const te::date_t date = make_date(2019, 7, 14, 10, 20, 30);
    // The first argument picks the short form when true. In the C locale the long form differs by
    // the leading weekday.
    EXPECT_EQ(date.to_date_text(false, c), "Sunday, 14 Jul 2019");
    EXPECT_EQ(date.to_date_text(true, c), "14 Jul 2019");
    EXPECT_EQ(date.to_time_text(c), "10:20:30");
    EXPECT_EQ(date.to_date_text(true, german), "14.07.19");
    // "Sonntag, " has nine characters. Only the weekday part is compared; the rest of the picture
    // is proved by reading it back below.
    EXPECT_EQ(date.to_date_text(false, german).substr(0, 9), "Sonntag, ");
    EXPECT_EQ(date.to_time_text(german), "10:20:30");
    // The name comes back without its encoding suffix.
    EXPECT_EQ(german.name(), "de_DE");

    // The day picture of a typed date reads back as the same day.
    te::date_t back;
    // The same locale must be used both ways, since German month names are refused in the C
    // locale. The time of day is not part of the text, hence the midnight below.
    ASSERT_TRUE(back.parse(date.to_date_text(false, german).c_str(), german));
    EXPECT_EQ(ymd_hms(back), "2019-07-14 00:00:00");

    // A missing date and an epoch day both give empty text, not a picture of 1601 or 1970. The
    // time text is empty too for a value beyond the calendar.
    EXPECT_EQ(te::date_t().to_date_text(false, c), "");
    EXPECT_EQ(make_date(1970, 1, 1).to_date_text(true, c), "");
    EXPECT_EQ(te::date_t(~std::uint64_t{0}).to_time_text(c), "");
}

}  // namespace
