// platform/civil_calendar.h: the proleptic Gregorian calendar as plain
// arithmetic: day numbers since 1601-01-01 and back, leap years, month
// lengths and the validity of a calendar time. Pure functions, any thread.
// The range is that of FILETIME calendar times: years 1601 to 30827. It is
// the calendar form of the system's time, in which platform::date_locale
// reads and writes dates; its names are the program's (te::).
#pragma once

#include <cstdint>

namespace te {

// One moment in calendar form; no time zone is implied.
struct civil_time {
    int year = 1601;        // 1601..30827
    int month = 1;          // 1..12
    int day = 1;            // 1..days_in_month
    int hour = 0;           // 0..23
    int minute = 0;         // 0..59
    int second = 0;         // 0..59
    int millisecond = 0;    // 0..999
    bool operator==(const civil_time&) const = default;
};

inline constexpr int first_civil_year = 1601;
inline constexpr int last_civil_year = 30827;

// True for Gregorian leap years (every fourth, but not centuries unless
// divisible by 400).
bool is_leap_year(int year);

// Days in `month` (1..12) of `year`; 0 for a month outside 1..12.
int days_in_month(int year, int month);

// True when every field of `time` lies in its range, the day included.
bool is_valid_civil(const civil_time& time);

// Days from 1601-01-01 to the given day (which must be a valid date).
std::int64_t days_since_1601(int year, int month, int day);

// The calendar day `days` days after 1601-01-01 (days >= 0); the time of
// day fields are 0.
civil_time civil_from_days_since_1601(std::int64_t days);

}  // namespace te
