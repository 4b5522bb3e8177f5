// platform/civil_calendar.cpp: Gregorian day arithmetic. The day counts use
// the 400-year cycle (146,097 days) with years starting in March, so that the
// leap day is the last day of its year and needs no special case.
#include "platform/civil_calendar.h"

namespace te {

namespace {

constexpr std::int64_t days_per_era = 146097;  // 400 Gregorian years
// Days from 0000-03-01 (the start of the shifted calendar) to 1601-01-01.
constexpr std::int64_t epoch_1601 = 584694;

// Days from 0000-03-01 to the given date; year >= 1.
std::int64_t days_from_shifted_epoch(int year, int month, int day)
{
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = y / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t shifted_month = month > 2 ? month - 3 : month + 9;  // March = 0
    const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * days_per_era + day_of_era;
}

}  // namespace

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && is_leap_year(year))
        return 29;
    return lengths[month - 1];
}

bool is_valid_civil(const civil_time& t)
{
    if (t.year < first_civil_year || t.year > last_civil_year)
        return false;
    if (t.day < 1 || t.day > days_in_month(t.year, t.month))
        return false;
    return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0
           && t.second <= 59 && t.millisecond >= 0 && t.millisecond <= 999;
}

std::int64_t days_since_1601(int year, int month, int day)
{
    return days_from_shifted_epoch(year, month, day) - epoch_1601;
}

civil_time civil_from_days_since_1601(std::int64_t days)
{
    const std::int64_t z = days + epoch_1601;
    const std::int64_t era = z / days_per_era;
    const std::int64_t day_of_era = z - era * days_per_era;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    civil_time t;
    t.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    t.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    t.year = static_cast<int>(year_of_era + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

}  // namespace te
