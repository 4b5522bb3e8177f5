// metadata/property_format.cpp: display texts of property values.
//
// Every number is written with std::to_chars into the caller's buffer
// through text_writer, which never writes past it; printf and the C
// locale are never involved.
#include "metadata/property_format.h"

#include "metadata/property_value.h"

#include "foundation/arithmetic.h"
#include "foundation/text_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace prop {
namespace {

// Appends texts and numbers to a caller's buffer of `size` bytes, keeping
// it NUL-terminated; what does not fit is dropped.
class text_writer {
public:
    // `size` counts the closing NUL, so m_end is the last byte of the buffer and is kept for it. A
    // size of 0 or less is treated as 1, so `out` must have at least one byte. The NUL written
    // here makes result() an empty text until something is appended.
    text_writer(char* out, int size)
        : m_begin(out), m_at(out), m_end(out + std::max(size, 1) - 1)
    {
        *m_at = '\0';
    }

    text_writer& text(std::string_view s)
    {
        // Clips to the room left before m_end; a buffer of 10 bytes takes 9 characters, and a
        // number may be cut in its middle.
        const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(m_end - m_at));
        std::memcpy(m_at, s.data(), n);
        m_at += n;
        *m_at = '\0';
        return *this;
    }

    text_writer& number(std::int64_t v)
    {
        // The longest 64-bit number takes 20 characters with its sign, so to_chars cannot run out
        // of room and its error needs no check.
        char digits[24];
        return text({digits, std::to_chars(digits, digits + sizeof digits, v).ptr});
    }

    text_writer& unsigned_number(std::uint64_t v)
    {
        char digits[24];
        return text({digits, std::to_chars(digits, digits + sizeof digits, v).ptr});
    }

    // printf's "%.Nf" (correctly rounded, '.' as the point).
    text_writer& fixed(double v, int precision)
    {
        // The largest double has 309 digits before the point. With a sign, the point and the at
        // most 5 decimals asked for in this file, the text fits 400 bytes.
        char digits[400];
        const auto done = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
        return text({digits, done.ptr});
    }

    char* result() const { return m_begin; }

private:
    // m_begin <= m_at <= m_end holds throughout, and *m_at is the NUL that ends the text so far.
    char* m_begin;
    char* m_at;
    char* m_end;
};

const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// A float byte count as unsigned bytes: truncated, negative and NaN as 0.
std::uint64_t bytes_of(float v)
{
    if (!(v > 0))
        return 0;
    // As a float this literal is 2^64. Converting a value that large to 64 bits would be
    // undefined, so it is capped first.
    if (v >= 18446744073709551615.0f)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

// Approximate names of common video resolutions, or nullptr.
const char* resolution_name(int width, int height)
{
    if (width == 7680 && height == 4320)
        return "8K";
    // Width alone decides here: 4096 pixels is "4K" at any height, while the other names need both
    // sides to match.
    if (width == 4096)
        return "4K";
    if (width == 3840 && height == 2160)
        return "UHD";
    if (width == 1920 && height == 1200)
        return "WUXGA";
    if (width == 1920 && height == 1080)
        return "1080p";
    if (width == 1280 && height == 720)
        return "720p";
    return nullptr;
}

// The text of an empty value: nothing exact, "Unrated"-like approximate.
const char* format_empty(const key* k, text_writer& out, bool approximate)
{
    // `out` is still empty at this point, so the exact form returns an empty text. The fixed words
    // below are returned as literals and are not written to the buffer.
    if (!approximate)
        return out.result();
    if (k == tag)
        return "Untagged";
    if (k == rating)
        return "Unrated";
    if (k == created)
        return "Undated";
    return out.text("No ").text(k->name).result();
}

// Below one second the text is a fraction made from the reciprocal. An exposure of 1/128 s gives
// "1/128s" exactly, and "1/100s" approximately, since round_nicely() takes 128 to 100. Zero gives
// an empty text and also never reaches the division.
const char* format_exposure(float seconds, text_writer& out, bool approximate)
{
    if (seconds == 0)
        return out.result();
    if (!approximate) {
        if (seconds < 1)
            return out.text("1/").number(te::round(1.0 / seconds)).text("s").result();
        return out.number(te::round(seconds)).text("s").result();
    }
    if (seconds < 1) {
        const int m = round_nicely(1.0 / seconds);
        // Something like 0.8 s has the reciprocal 1.25, which rounds to 1; this avoids "1/1s".
        if (m == 1)
            return out.text("1s").result();
        return out.text("1/").number(m).text("s").result();
    }
    return out.number(round_nicely(seconds)).text("s").result();
}

const char* format_dimensions(const key_val& e, text_writer& out, int size, bool approximate, bool compact)
{
    const int width = e.pair_first();
    const int height = e.pair_second();
    if (!approximate)
        return out.number(width).text("x").number(height).result();
    if (const char* name = resolution_name(width, height))
        return name;
    // Nothing has been written through `out` yet, so the megapixel text can start again at the
    // head of the same buffer. 4000 x 3000 is 11.4 megapixels and becomes "10 megapixels". The
    // product is formed in double so that it cannot overflow an int.
    return format_megapixels(static_cast<double>(width) * height / 1048576.0, out.result(), size, compact);
}

const char* format_rating(int stars, text_writer& out, bool compact)
{
    // A rating outside 1 to 5 gives an empty text.
    if (stars < 1 || stars > 5)
        return out.result();
    out.number(stars);
    if (compact)
        return out.result();
    return out.text(stars == 1 ? " star" : " stars").result();
}

const char* format_focal_length(float mm, text_writer& out)
{
    if (mm == 0)
        return out.text("0mm").result();
    // One decimal is kept only below 1 mm, where whole millimetres would lose the value: 0.5 gives
    // "0.5mm", 50 gives "50mm".
    return out.fixed(mm, mm < 1 ? 1 : 0).text("mm").result();
}

const char* format_by_type(const key_val& e, text_writer& out)
{
    // Reached by keys that have no format of their own in key_val::format(). Types other than the
    // two integer ones give an empty text.
    if (e.key->type == value_type::integer)
        return out.number(e.value.i).result();
    if (e.key->type == value_type::unsigned_integer)
        return out.unsigned_number(e.value.u).result();
    return out.result();
}

}  // namespace

// Picks the format by value type for texts and dates, then by key identity, and last by number
// type. The result may point to `out`, to a literal such as "1080p" or to the value's own text, so
// callers must use the returned pointer and not assume that the buffer was filled.
const char* key_val::format(char* out, int size, bool approximate, bool compact) const
{
    text_writer writer(out, size);
    // Emptiness is settled first, so the branches below read `value` only when there is one.
    if (is_empty())
        return format_empty(key, writer, approximate);
    if (key->type == value_type::text)
        return value.text;
    if (key->type == value_type::date)
        return format_date(te::date_t::from_seconds_since_2000(value.i), out, size, approximate);
    if (key == aperture) {
        // Zero must be caught before nearest_f_number(), which would turn it into exp(0) = 1 and
        // show "f/1.0".
        if (value.f == 0)
            return writer.text("f/0").result();
        const double n = nearest_f_number(value.f);
        if (!std::isfinite(n) || !(n > 0))
            return writer.result();
        return writer.text("f/").fixed(n, 1).result();
    }
    if (key == f_number)
        return writer.text("f/").fixed(value.f, 1).result();
    if (key == dimensions)
        return format_dimensions(*this, writer, size, approximate, compact);
    if (key == megapixels)
        return format_megapixels(value.f, out, size, compact);
    if (key == duration)
        return format_duration(value.i, out, size, approximate);
    if (key == exposure)
        return format_exposure(value.f, writer, approximate);
    if (key == iso)
        return writer.text("ISO").number(value.i).result();
    if (key == latitude || key == longitude) {
        // A value within 0.001 of +180 gives an empty text, for latitude as for longitude; -180 is
        // printed.
        if (std::fabs(value.f - 180.0) > 0.001)
            writer.fixed(value.f, 5);
        return writer.result();
    }
    if (key == rating)
        return format_rating(value.i, writer, compact);
    if (key == sample_rate)
        return format_sample_rate(value.i, out, size, approximate);
    if (key == track || key == disk) {
        writer.number(pair_first());
        // A second half of 0 is left out: (3, 12) gives "3/12" and (3, 0) gives "3".
        if (pair_second() != 0)
            writer.text("/").number(pair_second());
        return writer.result();
    }
    if (key == focal_length)
        return format_focal_length(value.f, writer);
    // The qualifier is needed because the parameter `size` hides the key of the same name.
    if (key == prop::size)
        return format_size(bytes_of(value.f), out, size, approximate);
    return format_by_type(*this, writer);
}

char* format_size(std::uint64_t bytes, char* out, int size, bool approximate)
{
    constexpr std::uint64_t gib = 1ull << 30;
    constexpr std::uint64_t mib = 1ull << 20;
    constexpr std::uint64_t kib = 1ull << 10;
    // round_size() works on signed numbers, so a count beyond the signed range skips the rounding.
    if (approximate && bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        bytes = static_cast<std::uint64_t>(round_size(static_cast<std::int64_t>(bytes)));
    // The floor follows the rounding and makes everything smaller than 1 KiB, zero included, read
    // "1kb".
    bytes = std::max(bytes, kib);
    const auto [divisor, unit] = bytes >= gib ? std::pair{gib, "gb"}
                               : bytes >= mib ? std::pair{mib, "mb"}
                                              : std::pair{kib, "kb"};
    text_writer writer(out, size);
    writer.unsigned_number(bytes / divisor);
    // Tenths from the remainder, so that the product cannot overflow.
    const std::uint64_t tenth = bytes % divisor * 10 / divisor;
    // Tenths are cut, not rounded: 1536 bytes leave 512, and 512 * 10 / 1024 = 5 gives "1.5kb".
    // 1234567 bytes give "1.1mb" exactly and "1mb" approximately.
    if (!approximate && tenth > 0)
        writer.text(".").unsigned_number(tenth);
    return writer.text(unit).result();
}

// Rounds to a multiple of the largest step that is not above `bytes`. 250 MiB takes the step 100
// MiB, leaves a rest of 50 MiB, which is half a step, and becomes 300 MiB.
std::int64_t round_size(std::int64_t bytes)
{
    constexpr std::int64_t kib = 1024;
    constexpr std::int64_t mib = kib * 1024;
    constexpr std::int64_t gib = mib * 1024;
    constexpr std::int64_t tib = gib * 1024;
    constexpr std::array<std::int64_t, 10> steps = {tib,      100 * gib, 10 * gib, gib, 100 * mib,
                                                    10 * mib, mib,       100 * kib, 10 * kib, kib};
    // Also guarantees that the search below finds a step, since the last one is 1 KiB; its result
    // is dereferenced unchecked. Negative counts return here unchanged.
    if (bytes < kib)
        return bytes;
    const std::int64_t step = *std::find_if(steps.begin(), steps.end(), [bytes](std::int64_t s) { return bytes >= s; });
    // Halves up without overflow near the top of the range.
    const std::int64_t rounded = bytes / step * step;
    return bytes % step >= step / 2 && rounded <= std::numeric_limits<std::int64_t>::max() - step ? rounded + step
                                                                                                   : rounded;
}

char* format_duration(int seconds, char* out, int size, bool approximate)
{
    text_writer writer(out, size);
    // Widened so that adding the rounding halves below cannot overflow for a duration near the int
    // limit.
    const std::int64_t s = seconds;
    if (approximate) {
        // Seconds stay as they are up to 10 and then go to the nearest ten, so 47 gives 50.
        // Minutes go to the nearest one below 600 s and to the nearest ten from there on.
        const std::int64_t r = s <= 10 ? s : (s + 5) / 10 * 10;
        const std::int64_t m = s < 600 ? (s + 30) / 60 : (s + 300) / 600 * 10;
        // The largest unit is tried first, and a unit gives way only above 90: 5400 s is still "90
        // minutes", while 5700 s makes m 100 and reads "2 hours". Minutes likewise start at 95 s
        // with "2 minutes", so neither unit ever needs a singular.
        if (m > 90)
            return writer.number((s + 1800) / 3600).text(" hours").result();
        if (r > 90)
            return writer.number(m).text(" minutes").result();
        if (r != 0)
            return writer.number(r).text(" seconds").result();
        return writer.result();
    }
    if (seconds == 0)
        return writer.result();
    char exact[32];
    return writer.text(str::format_duration(seconds, exact)).result();
}

char* format_sample_rate(int hertz, char* out, int size, bool approximate)
{
    text_writer writer(out, size);
    // Exactly 1000 stays "1000Hz". Above it the tenths are cut from the remainder: 44100 gives
    // "44.1kHz", or "44kHz" approximately, and 22050 gives "22kHz". Zero and negative rates give
    // an empty text.
    if (hertz > 1000) {
        const int tenths = hertz % 1000 / 100;
        writer.number(hertz / 1000);
        if (tenths != 0 && !approximate)
            writer.text(".").number(tenths);
        return writer.text("kHz").result();
    }
    if (hertz > 0)
        return writer.number(hertz).text("Hz").result();
    return writer.result();
}

char* format_megapixels(double megapixels, char* out, int size, bool compact)
{
    text_writer writer(out, size);
    // Written as a negation so that NaN ends here too, with an empty text. The ranges below are
    // the same as in megapixel_step(); change both together.
    if (!(megapixels > 0))
        return writer.result();
    if (megapixels <= 0.1)
        writer.text("0.1");
    else if (megapixels < 1)
        writer.fixed(megapixels, 1);
    else
        writer.number(round_nicely(megapixels));
    if (!compact)
        writer.text(" megapixels");
    return writer.result();
}

const char* format_date(te::date_t date, char* out, int size, bool approximate)
{
    text_writer writer(out, size);
    if (approximate) {
        const te::civil_time c = date.to_civil().value_or(te::civil_time{});
        // The clamp keeps the index inside month_names whatever month the fallback civil_time
        // holds.
        const int month = std::clamp(c.month, 1, 12);
        return writer.text(month_names[month - 1]).text(" ").number(c.year).result();
    }
    if (!date.is_valid())
        return writer.result();
    return writer.text(date.to_date_text(/*short_form=*/true)).result();
}

const char* format_ymd(te::date_t date, char* out)
{
    // The size is fixed, so `out` must have room for 64 bytes. Month and day get no leading zero,
    // as in "2024-3-7".
    text_writer writer(out, 64);
    if (!date.is_valid())
        return writer.result();
    const te::civil_time c = date.to_civil().value_or(te::civil_time{});
    return writer.number(c.year).text("-").number(c.month).text("-").number(c.day).result();
}

// Each limit lies half a step below the next round number, so the results never fall as x grows: 4
// stays 4, 5 gives 10, 94 gives 90, 95 gives 100, 949 gives 900 and 950 gives 1000. Values below
// 5, negative ones included, are only rounded to a whole number.
int round_nicely(double x)
{
    const std::int64_t n = te::round(x);  // 64 bits: no overflow near the int limits
    if (n >= 950)
        return static_cast<int>((n + 500) / 1000 * 1000);
    if (n >= 95)
        return static_cast<int>((n + 50) / 100 * 100);
    if (n >= 5)
        return static_cast<int>((n + 5) / 10 * 10);
    return static_cast<int>(n);
}

double nearest_f_number(double apex)
{
    // Must stay in ascending order, because lower_bound() searches it by halves.
    static constexpr double stops[] = {0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 2.0, 2.2,
                                       2.4, 2.5, 2.6, 2.8, 3.2, 3.3, 3.4, 3.5, 3.7, 4.0, 4.4, 4.5, 4.8, 5.0,
                                       5.2, 5.6, 6.2, 6.3, 6.7, 7.1, 7.3, 8.0, 8.7, 9.0, 9.5, 10,  11,  12,
                                       13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  27,  32};
    static_assert(std::size(stops) == 54);
    // An apex of 5 gives f = 5.66. The search stops at 6.2, the first stop not below it, and the
    // neighbour 5.6 is nearer and wins. On a tie the larger stop is taken.
    const double f = std::exp(apex * 0.34657359027997264);
    const double* at = std::lower_bound(std::begin(stops), std::end(stops), f);
    // Both ends return early, since the comparison below needs a stop on each side: *at is not
    // readable at the end, nor at[-1] at the beginning.
    if (at == std::end(stops))
        return stops[std::size(stops) - 1];
    if (at == std::begin(stops))
        return *at;
    return *at - f <= f - at[-1] ? *at : at[-1];
}

// The figure that format_megapixels() shows, as a whole number of tenths: 0.5 gives 5, and 11.4 is
// shown as 10 and gives 100. Zero, negative and NaN give 0.
int megapixel_step(float megapixels)
{
    if (!(megapixels > 0))
        return 0;
    if (megapixels <= 0.1f)
        return 1;
    if (megapixels < 1)
        return static_cast<int>(te::round(megapixels * 10.0));
    return round_nicely(megapixels) * 10;
}

std::pair<int, int> parse_pair(const char* text)
{
    if (text == nullptr)
        return {0, 0};
    const std::string_view s(text);
    // Text made only of digits, points and commas has no '/', so it is a single number and the
    // second half is 0.
    if (s.find_first_not_of("0123456789.,") == std::string_view::npos)
        return {str::parse_digits(str::text_range(text)), 0};
    // Two integers separated by '/', as sscanf's "%d/%d" reads them.
    const char* at = text;
    const char* const end = text + s.size();
    const auto read_int = [&at, end](int& v) {
        while (at != end && (*at == ' ' || (*at >= '\t' && *at <= '\r')))
            ++at;
        // from_chars() takes a minus sign but no plus, so the plus is skipped by hand. "+-5" has
        // to be refused explicitly, or the rest would be read as -5.
        const bool plus = at != end && *at == '+';
        const char* digits = plus ? at + 1 : at;
        if (plus && digits != end && *digits == '-')
            return false;
        const auto [stop, error] = std::from_chars(digits, end, v);
        if (error != std::errc())
            return false;
        // `at` moves past the number only on success, which leaves it on the character that must
        // be the '/'.
        at = stop;
        return true;
    };
    int number = 0;
    int count = 0;
    // The order matters: `at` is compared with `end` before it is read and advanced. "3/12" and
    // "3/ 12" give (3, 12); "3 /12" gives (0, 0), because spaces are skipped only before a number.
    // Text after the second number is ignored, and a number too large for an int gives (0, 0).
    if (!read_int(number) || at == end || *at++ != '/' || !read_int(count))
        return {0, 0};
    return {number, count};
}

}  // namespace prop
