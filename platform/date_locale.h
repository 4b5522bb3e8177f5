// platform/date_locale.h: dates and times in the words and orders of a
// locale: the short date, the day picture "dddd, dd MMM yyyy", the time of
// day, and the reading of typed dates. `user()` is the user's locale (the
// system locale, from LC_ALL / LC_TIME / LANG); other locales are made by
// name. Read-only after construction; any thread. The self-test pins user()
// to a locale of its own while its date cases run (scoped_user).
#pragma once

#include "platform/civil_calendar.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class date_locale {
public:
    // The user's locale, made on first use and kept for the run; while a
    // scoped_user lives, the locale that one names.
    static const date_locale& user();

    // Makes user() the locale named `name` while it lives (the self-test's
    // date cases read and write dates day first, as en_GB does, whatever
    // the machine's locale); the one before comes back when it ends.
    // Scopes end in the reverse order of their making. Dates read or
    // written on other threads meanwhile follow the pinned locale too.
    class scoped_user {
    public:
        explicit scoped_user(std::string_view name);
        ~scoped_user();
        scoped_user(const scoped_user&) = delete;
        scoped_user& operator=(const scoped_user&) = delete;

    private:
        std::unique_ptr<date_locale> m_locale;
        const date_locale* m_previous;
    };

    // The locale named like "de_DE.UTF-8", "en_US" or "C"; an unknown name
    // gives the C locale.
    explicit date_locale(std::string_view name);
    ~date_locale();
    date_locale(const date_locale&) = delete;
    date_locale& operator=(const date_locale&) = delete;

    // The locale's name, such as "de_DE" or "C".
    std::string name() const;

    // The locale's short date form of the day of `time` (14.07.19).
    std::string short_date(const te::civil_time& time) const;
    // The day name, a comma, the two-digit day, the abbreviated month name
    // and the year, in the locale's words (Sunday, 14 Jul 2019).
    std::string day_picture(const te::civil_time& time) const;
    // The locale's time of day with seconds, without a time zone (10:20:30).
    std::string time_of_day(const te::civil_time& time) const;

    // Reads a typed date, at midnight, by trying in turn the locale's short
    // date form (with two- or four-digit years; two-digit years are 1930 to
    // 2029), the numbers of that form in its order separated by '.', '/' or
    // '-', the locale's long form, the day picture and day / month name /
    // year forms ("14 July 2019", "July 14, 2019", "July 2019"). Leading and
    // trailing blanks are ignored. Every form needs at least a month and a
    // year, so a bare number is never a date. Nothing when no form matches.
    [[nodiscard]] std::optional<te::civil_time> parse_date(std::string_view text) const;

private:
    struct impl;
    explicit date_locale(std::unique_ptr<impl> locale);

    std::unique_ptr<impl> m_impl;
};

}  // namespace platform
