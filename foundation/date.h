// foundation/date.h: moments in time as FILETIME values (100-nanosecond
// ticks since 1601-01-01 00:00), the compact property form (signed 32-bit
// seconds since 2000-01-01), the plausibility test that decides whether a
// date is shown, grouped or stored, and the parsing and locale texts of
// dates. No operation converts between time zones: a date is parsed, tested
// and printed as the clock time it holds (file times are UTC).
// Values are immutable apart from parse; any thread.
#pragma once

#include "foundation/text.h"
#include "platform/civil_calendar.h"
#include "platform/file_time.h"

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform {
class date_locale;
}

namespace te {

class date_t {
public:
    static constexpr std::uint64_t ticks_per_second = platform::filetime_ticks_per_second;
    static constexpr std::uint64_t ticks_per_day = 864'000'000'000;
    // Seconds from 1601-01-01 to 1970-01-01 and to 2000-01-01.
    static constexpr std::int64_t posix_epoch_seconds = platform::filetime_posix_epoch_seconds;
    static constexpr std::int64_t epoch_2000_seconds = 12'591'158'400;

    // The zero date, which means "no date".
    constexpr date_t() = default;
    constexpr explicit date_t(std::uint64_t filetime) : m_value(filetime) {}

    // The FILETIME value; 0 for no date.
    constexpr std::uint64_t value() const { return m_value; }
    auto operator<=>(const date_t&) const = default;

    // The current time (UTC).
    static date_t now();

    // A POSIX time as a date; the zero date when it lies before 1601 or
    // beyond the calendar range.
    static date_t from_posix(const std::timespec& time);
    // The date as POSIX time (seconds may be negative before 1970).
    std::timespec to_posix() const;

    // The date of a calendar time; nothing when a field is out of range
    // (month 13, 30 February, 29 February 2100, year 1600, hour 24, ...).
    [[nodiscard]] static std::optional<date_t> from_civil(const civil_time& time);
    // The calendar form; nothing when the value lies beyond year 30827.
    [[nodiscard]] std::optional<civil_time> to_civil() const;

    // FILETIME / ticks_per_day, truncated.
    std::uint64_t day_number() const { return m_value / ticks_per_day; }

    // Plausible: the day lies from 1800-01-01 to today (UTC, read afresh on
    // each call) and is not 1970-01-01 or 1904-01-01. The zero date is not.
    bool is_valid() const;

    // The property form: whole seconds since 2000-01-01. A date outside the
    // 32-bit range (before 1931-12-13 20:45:52 or after 2068-01-19 03:14:07)
    // gives 0, "no date", rather than a wrapped value in another year.
    std::int32_t to_seconds_since_2000() const;
    // The date of a property value; 0 gives the zero date.
    static constexpr date_t from_seconds_since_2000(std::int32_t seconds)
    {
        if (seconds == 0)
            return date_t();
        return date_t(static_cast<std::uint64_t>(seconds + epoch_2000_seconds) * ticks_per_second);
    }

    // year * 100 + month of a plausible date; 0 for one that is not.
    int year_month() const;

    // The date in the user's locale: its short date form when `short_form`,
    // else the day picture "dddd, dd MMM yyyy" (Sunday, 14 Jul 2019). Empty
    // for a date that is not plausible.
    std::string to_date_text(bool short_form) const;
    std::string to_date_text(bool short_form, const platform::date_locale& locale) const;

    // The time of day in the user's locale (with seconds); empty when the
    // date has no calendar form. No plausibility test.
    std::string to_time_text() const;
    std::string to_time_text(const platform::date_locale& locale) const;

    // Reads a typed date and returns true when it did; the date is unchanged
    // on false. First "year-month-day" (leading numbers, year >= 32, the rest
    // of the text ignored), at midnight; otherwise the date forms of the
    // user's locale (see platform::date_locale::parse_date). A bare number
    // ("3", "3.5", "2014") is never a date. Null or empty text is false.
    [[nodiscard]] bool parse(const char* text);
    [[nodiscard]] bool parse(const char* text, const platform::date_locale& locale);

    // Reads "year-month-dayThour:minute:second" (anything after the seconds,
    // such as a time zone, ignored) or else "year-month-day" at midnight.
    // False, with the date unchanged, for an empty text, a text that matches
    // neither, or fields out of range (2019-02-30).
    [[nodiscard]] bool parse_iso(str::text_range text);

private:
    std::uint64_t m_value = 0;
};

// Day numbers (FILETIME / ticks per day) of the first plausible day and of
// the two days that stand for a missing date.
inline constexpr std::uint64_t day_1800_01_01 = 72'683;
inline constexpr std::uint64_t day_1904_01_01 = 110'667;
inline constexpr std::uint64_t day_1970_01_01 = 134'774;

// The plausibility test of date_t::is_valid against a given day number of
// today.
constexpr bool is_plausible_day(std::uint64_t day_number, std::uint64_t today_day_number)
{
    return day_number >= day_1800_01_01 && day_number <= today_day_number && day_number != day_1970_01_01
        && day_number != day_1904_01_01;
}

}  // namespace te
