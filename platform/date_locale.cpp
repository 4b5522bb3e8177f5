// platform/date_locale.cpp: locale date texts through QLocale. The list of
// typed-date forms is built once per locale from its own date formats.
#include "platform/date_locale.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <atomic>
#include <vector>

namespace platform {

namespace {

constexpr char day_picture_format[] = "dddd',' dd MMM yyyy";

// A format with one-letter numeric day and month fields, which read one or
// two digits. Quoted literal text is kept as it is.
QString with_short_numeric_fields(const QString& format)
{
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == '\'') {
            const qsizetype end = format.indexOf('\'', i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        const bool numeric = (c == 'd' || c == 'M') && run <= 2;
        out += numeric ? QString(c) : format.mid(i, run);
        i += run;
    }
    return out;
}

// The order of the day, month and year fields in a format, as "dMy", "Mdy"
// or "yMd"; empty when the format lacks one of them.
QString field_order(const QString& format)
{
    QString order;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == 'd' || c == 'M' || c == 'y') && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QString();
}

// The numeric form of `order` with `separator` and the given year field.
QString numeric_format(const QString& order, QChar separator, const QString& year)
{
    QString out;
    for (const QChar c : order) {
        if (!out.isEmpty())
            out += separator;
        out += c == 'y' ? year : QString(c);
    }
    return out;
}

void add_unique(QStringList& formats, const QString& format)
{
    if (!format.isEmpty() && !formats.contains(format))
        formats.append(format);
}

// Every form of typed dates the locale reads, most specific first.
QStringList typed_date_formats(const QLocale& locale)
{
    QStringList formats;
    const QString short_format = with_short_numeric_fields(locale.dateFormat(QLocale::ShortFormat));
    if (!short_format.contains("yyyy")) {
        QString four_digit = short_format;
        add_unique(formats, four_digit.replace("yy", "yyyy"));
    }
    add_unique(formats, short_format);
    const QString order = field_order(short_format);
    if (!order.isEmpty()) {
        for (const QChar separator : {QChar('.'), QChar('/'), QChar('-')}) {
            add_unique(formats, numeric_format(order, separator, "yyyy"));
            add_unique(formats, numeric_format(order, separator, "yy"));
        }
    }
    add_unique(formats, with_short_numeric_fields(locale.dateFormat(QLocale::LongFormat)));
    for (const char* format :
         {day_picture_format, "dddd, d MMMM yyyy", "d MMMM yyyy", "d MMM yyyy", "d. MMMM yyyy",
          "d. MMM yyyy", "MMMM d, yyyy", "MMM d, yyyy", "MMMM yyyy", "MMM yyyy"})
        add_unique(formats, with_short_numeric_fields(QString::fromLatin1(format)));
    return formats;
}

// Two-digit years read as 1900 to 1999; move 1900 to 1929 into 2000 to 2029.
QDate with_year_window(const QDate& date, const QString& format)
{
    if (format.contains("yyyy") || date.year() >= 1930)
        return date;
    return date.addYears(100);
}

// `format` without its unquoted time-zone fields ("t"); a clock time has no
// zone.
QString without_time_zone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == '\'')
            quoted = !quoted;
        if (quoted || c != 't')
            out += c;
    }
    return out.trimmed();
}

}  // namespace

struct date_locale::impl {
    explicit impl(const QLocale& l) : locale(l), formats(typed_date_formats(l)) {}
    QLocale locale;
    QStringList formats;
};

namespace {

// The locale a scoped_user pins, else null.
std::atomic<const date_locale*> pinned_user{nullptr};

}  // namespace

const date_locale& date_locale::user()
{
    if (const date_locale* pinned = pinned_user.load(std::memory_order_acquire))
        return *pinned;
    static const date_locale user_locale(std::make_unique<impl>(QLocale::system()));
    return user_locale;
}

date_locale::scoped_user::scoped_user(std::string_view name)
    : m_locale(std::make_unique<date_locale>(name)), m_previous(pinned_user.exchange(m_locale.get()))
{
}

date_locale::scoped_user::~scoped_user()
{
    pinned_user.store(m_previous, std::memory_order_release);
}

date_locale::date_locale(std::string_view name)
    : date_locale(std::make_unique<impl>(
        QLocale(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))))
{
}

date_locale::date_locale(std::unique_ptr<impl> locale) : m_impl(std::move(locale)) {}

date_locale::~date_locale() = default;

std::string date_locale::name() const
{
    return m_impl->locale.name().toStdString();
}

std::string date_locale::short_date(const te::civil_time& t) const
{
    return m_impl->locale.toString(QDate(t.year, t.month, t.day), QLocale::ShortFormat)
        .toStdString();
}

std::string date_locale::day_picture(const te::civil_time& t) const
{
    return m_impl->locale
        .toString(QDate(t.year, t.month, t.day), QString::fromLatin1(day_picture_format))
        .toStdString();
}

std::string date_locale::time_of_day(const te::civil_time& t) const
{
    const QString format = without_time_zone(m_impl->locale.timeFormat(QLocale::LongFormat));
    return m_impl->locale.toString(QTime(t.hour, t.minute, t.second), format).toStdString();
}

std::optional<te::civil_time> date_locale::parse_date(std::string_view text) const
{
    const QString typed =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    for (const QString& format : m_impl->formats) {
        const QDate date = with_year_window(m_impl->locale.toDate(typed, format), format);
        if (!date.isValid() || date.year() < te::first_civil_year
            || date.year() > te::last_civil_year)
            continue;
        te::civil_time t;
        t.year = date.year();
        t.month = date.month();
        t.day = date.day();
        return t;
    }
    return std::nullopt;
}

}  // namespace platform
