// foundation/date.cpp: date conversions, plausibility and the numeric date
// readers. Locale texts and locale date forms are left to platform/.
#include "foundation/date.h"

#include "platform/date_locale.h"

#include <chrono>
#include <limits>

namespace te {

namespace {

constexpr std::uint64_t ticks_per_millisecond = 10'000;
// FILETIME values above this have no calendar form.
constexpr std::uint64_t largest_civil_value = std::numeric_limits<std::int64_t>::max();

// Reads numeric fields the way "%hd" does: blanks skipped, an optional sign,
// at least one digit. Fields outside the 16-bit range fail.
class field_reader {
public:
    explicit field_reader(std::string_view text) : m_text(text) {}

    // Writes `out` only on success, but the position moves on even when the read fails, so a
    // failed reader cannot be used to try another form from the start.
    bool number(int& out)
    {
        while (m_pos < m_text.size() && is_blank(m_text[m_pos]))
            ++m_pos;
        bool negative = false;
        // In "2019-07-14" the dashes are taken by literal() before this runs. A doubled dash, as
        // in "2019--7", therefore reads as month -7, which from_civil then refuses.
        if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
            negative = m_text[m_pos++] == '-';
        const std::size_t first_digit = m_pos;
        long value = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            value = value * 10 + (m_text[m_pos++] - '0');
            // Testing after each digit keeps a long run of digits from overflowing `value`. 32768
            // must pass here, because with a minus sign it is the lowest 16-bit number; the test
            // after the sign is applied refuses +32768.
            if (value > 32768)
                return false;
        }
        if (m_pos == first_digit)
            return false;
        value = negative ? -value : value;
        if (value > 32767)
            return false;
        out = static_cast<int>(value);
        return true;
    }

    // Takes no blanks, unlike number(): "2019- 07-14" reads, "2019 -07-14" does not. On a mismatch
    // the position stays where it was.
    bool literal(char c)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

private:
    static bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// "year-month-day" at the start of `reader`.
bool read_ymd(field_reader& reader, civil_time& t)
{
    // Stops at the first field that fails, leaving the later ones untouched. Text after the day is
    // not looked at, so "2019-07-14abc" reads as the plain date.
    return reader.number(t.year) && reader.literal('-') && reader.number(t.month)
           && reader.literal('-') && reader.number(t.day);
}

// The fields of "year-month-dayThour:minute:second", else of "year-month-day"
// (midnight); nothing when the text starts with neither.
std::optional<civil_time> read_iso_fields(std::string_view text)
{
    civil_time t;
    field_reader reader(text);
    if (!read_ymd(reader, t))
        return std::nullopt;
    // The time is read into a copy so that a broken one leaves no half-filled fields:
    // "2019-07-14T10:xx" sets the copy's hour to 10, then fails, and `t` is returned still at
    // midnight.
    civil_time with_time = t;
    if (reader.literal('T') && reader.number(with_time.hour) && reader.literal(':')
        && reader.number(with_time.minute) && reader.literal(':')
        && reader.number(with_time.second))
        return with_time;
    return t;
}

// The year-first form of typed dates: the year must be at least 32, so that
// day-first texts (14-07-2019) are left to the locale forms.
std::optional<date_t> read_year_first(std::string_view text)
{
    civil_time t;
    field_reader reader(text);
    // No day exceeds 31, so a first number of 32 or more can only be a year. 14-07-2019 reads as
    // year 14 and is turned away here.
    if (!read_ymd(reader, t) || t.year < 32)
        return std::nullopt;
    return date_t::from_civil(t);
}

}  // namespace

date_t date_t::now()
{
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // floor rounds down even for a clock before 1970, which keeps the nanoseconds below within 0
    // to 999,999,999; a plain duration_cast would round towards zero and could leave them
    // negative.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    std::timespec time{};
    time.tv_sec = static_cast<std::time_t>(seconds.count());
    time.tv_nsec = static_cast<long>(nanoseconds.count());
    return from_posix(time);
}

date_t date_t::from_posix(const std::timespec& time)
{
    return date_t(static_cast<std::uint64_t>(platform::filetime_from_posix(time.tv_sec, time.tv_nsec)));
}

std::timespec date_t::to_posix() const
{
    std::timespec time{};
    // The quotient is made signed before the subtraction, so dates before 1970 come out negative
    // instead of wrapping. The zero date gives -11,644,473,600.
    time.tv_sec = static_cast<std::time_t>(static_cast<std::int64_t>(m_value / ticks_per_second)
                                           - posix_epoch_seconds);
    // One tick is 100 nanoseconds, so the remainder of at most 9,999,999 ticks gives at most
    // 999,999,900.
    time.tv_nsec = static_cast<long>(m_value % ticks_per_second * 100);
    return time;
}

std::optional<date_t> date_t::from_civil(const civil_time& t)
{
    // Must come before the casts below, which would turn a negative field into a huge unsigned
    // number.
    if (!is_valid_civil(t))
        return std::nullopt;
    const auto days = static_cast<std::uint64_t>(days_since_1601(t.year, t.month, t.day));
    // Seconds into the day: 13:45:30 gives 46,800 + 2,700 + 30 = 49,530.
    const auto seconds = static_cast<std::uint64_t>(t.hour * 3600 + t.minute * 60 + t.second);
    return date_t(days * ticks_per_day + seconds * ticks_per_second
                  + static_cast<std::uint64_t>(t.millisecond) * ticks_per_millisecond);
}

std::optional<civil_time> date_t::to_civil() const
{
    if (m_value > largest_civil_value)
        return std::nullopt;
    civil_time t = civil_from_days_since_1601(static_cast<std::int64_t>(day_number()));
    // Undoes the sum made in from_civil: 49,530 seconds split into hour 13, minute 825 % 60 = 45
    // and second 30.
    const std::uint64_t in_day = m_value % ticks_per_day;
    const auto seconds = static_cast<int>(in_day / ticks_per_second);
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    t.second = seconds % 60;
    // Ticks below a millisecond are dropped, so a trip through civil_time and back can lose up to
    // 9,999 ticks.
    t.millisecond = static_cast<int>(in_day % ticks_per_second / ticks_per_millisecond);
    return t;
}

bool date_t::is_valid() const
{
    return is_plausible_day(day_number(), now().day_number());
}

std::int32_t date_t::to_seconds_since_2000() const
{
    // The division comes first and rounds down, so half a second before 2000 gives -1, not 0. The
    // difference stays in 64 bits until the range test has passed.
    const std::int64_t seconds =
        static_cast<std::int64_t>(m_value / ticks_per_second) - epoch_2000_seconds;
    if (seconds < std::numeric_limits<std::int32_t>::min()
        || seconds > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(seconds);
}

int date_t::year_month() const
{
    if (!is_valid())
        return 0;
    const auto t = to_civil();
    // July 2019 gives 201907, so the results sort in calendar order.
    return t ? t->year * 100 + t->month : 0;
}

std::string date_t::to_date_text(bool short_form) const
{
    return to_date_text(short_form, platform::date_locale::user());
}

std::string date_t::to_date_text(bool short_form, const platform::date_locale& locale) const
{
    if (!is_valid())
        return {};
    const auto t = to_civil();
    if (!t)
        return {};
    return short_form ? locale.short_date(*t) : locale.day_picture(*t);
}

std::string date_t::to_time_text() const
{
    return to_time_text(platform::date_locale::user());
}

std::string date_t::to_time_text(const platform::date_locale& locale) const
{
    // Even the zero date has a calendar form, so it prints as midnight rather than as empty text.
    const auto t = to_civil();
    return t ? locale.time_of_day(*t) : std::string();
}

bool date_t::parse(const char* text)
{
    return parse(text, platform::date_locale::user());
}

bool date_t::parse(const char* text, const platform::date_locale& locale)
{
    // The null test has to precede read_year_first, whose string_view parameter cannot be built
    // from a null pointer.
    if (!text || !*text)
        return false;
    // Tried before the locale so that a year-first date reads alike for every user. A year-first
    // text with impossible fields, such as 2019-02-30, also yields nothing here and goes on to the
    // locale forms.
    std::optional<date_t> date = read_year_first(text);
    if (!date) {
        const auto t = locale.parse_date(text);
        // The locale's fields pass the same range check as typed ones.
        if (t)
            date = from_civil(*t);
    }
    if (!date)
        return false;
    *this = *date;
    return true;
}

bool date_t::parse_iso(str::text_range text)
{
    const auto fields = read_iso_fields(text.view());
    // Out-of-range fields end the attempt here; unlike parse(), no locale form is tried.
    const auto date = fields ? from_civil(*fields) : std::nullopt;
    if (!date)
        return false;
    *this = *date;
    return true;
}

}  // namespace te
