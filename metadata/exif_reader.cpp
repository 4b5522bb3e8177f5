// metadata/exif_reader.cpp: the property visitors of the EXIF walk.
#include "metadata/exif_reader.h"

#include "foundation/date.h"
#include "foundation/string_pool.h"
#include "foundation/text.h"
#include "metadata/canon_lenses.h"
#include "metadata/exif_tags.h"
#include "metadata/exif_visitor.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace {

using te::exif_tag;

// How strongly a date entry names the moment a photo was taken: the moment
// it was digitized, else taken, else the date software last saved the file.
enum class date_rank { none, date_time, original, digitized };

// Turns the natural logarithm of an f-number into an APEX aperture value, which is 2 * log2(f).
constexpr double two_over_ln2 = 2.8853900817779268;

str::cached intern(const std::string& text)
{
    return str::string_pool::instance().intern(str::text_range(text));
}

// The pair arrives as unsigned words, so both halves are reinterpreted as signed: 0xFFFFFFFF over
// 2 gives -0.5. A zero denominator gives 0 instead of a division by zero.
double signed_ratio(std::pair<std::uint32_t, std::uint32_t> r)
{
    const auto d = static_cast<std::int32_t>(r.second);
    return d == 0 ? 0.0 : static_cast<std::int32_t>(r.first) / static_cast<double>(d);
}

double unsigned_ratio(std::pair<std::uint32_t, std::uint32_t> r)
{
    return r.second == 0 ? 0.0 : r.first / static_cast<double>(r.second);
}

// Reads the next number of "%hd:%hd:%hd %hd:%hd:%hd" after its separator.
std::optional<int> scan_field(const char*& p, const char* end, char separator)
{
    // A blank separator may be absent or repeated, as with scanf, while a colon must stand exactly
    // at `p`.
    if (separator == ' ') {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
    } else {
        if (p == end || *p != separator)
            return std::nullopt;
        ++p;
    }
    // Lets blank-padded fields through, such as the month in "2021: 7: 4".
    while (p < end && *p == ' ')
        ++p;
    // The 16-bit type sets the range: a number that does not fit is an error and the whole date is
    // dropped.
    std::int16_t value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc())
        return std::nullopt;
    // `p` is the caller's cursor, so the next field is scanned from where this number ended.
    p = next;
    return value;
}

// The camera's wall-clock time of an EXIF date text; no time zone applied.
std::optional<te::date_t> read_exif_date(const prop::exif::exif_dir_entry& e)
{
    const auto bytes = e.data(64);
    if (!bytes)
        return std::nullopt;
    const char* p = reinterpret_cast<const char*>(bytes->data());
    const char* end = p + bytes->size();
    int fields[6] = {};
    // The first blank allows leading spaces before the year. For "2021:07:04 12:30:05" the six
    // fields become 2021, 7, 4, 12, 30 and 5; whatever follows the seconds is not looked at.
    const char separators[6] = {' ', ':', ':', ' ', ':', ':'};
    for (int i = 0; i < 6; ++i) {
        const auto v = scan_field(p, end, separators[i]);
        if (!v)
            return std::nullopt;
        fields[i] = *v;
    }
    te::civil_time time;
    time.year = fields[0];
    // A month or day of 0 is raised to 1, so "2020:00:00 00:00:00" reads as 1 January 2020 instead
    // of being dropped.
    time.month = std::max(fields[1], 1);
    time.day = std::max(fields[2], 1);
    time.hour = fields[3];
    time.minute = fields[4];
    time.second = fields[5];
    const auto date = te::date_t::from_civil(time);
    if (!date || !date->is_valid())
        return std::nullopt;
    return date;
}

// A star rating of 1-5 from a value that may be a percentage.
int stars_of(unsigned value)
{
    // Values up to 5 are taken as stars already and 0 stays 0. Larger ones are percentages rounded
    // up to the next star: 20 gives 1, 21 gives 2 and 99 gives 5.
    const unsigned stars = value > 5 ? (value + 19) / 20 : value;
    return static_cast<int>(std::min(stars, 5u));
}

std::string one_decimal(double v)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The lens of Canon CameraSettings: by lens type, else by focal range.
std::string canon_lens_of(const prop::exif::exif_dir_entry& e)
{
    // Entries 22 to 25 hold the lens type, the long and the short end of the focal range, and the
    // units per millimetre. The caller checks that the entry has at least 28 values, so these
    // indices exist.
    const int type = e.get_short(22);
    const int longest = e.get_short(23);
    const int shortest = e.get_short(24);
    const int units = e.get_short(25);
    // A positive type settles the matter: one that is not in the table gives no lens, and the
    // focal range is not tried.
    if (type > 0) {
        const auto& names = prop::exif::canon_lens_names();
        const auto found = names.find(type);
        return found == names.end() ? std::string() : found->second;
    }
    // A unit count below 1 has to be refused here because it is the divisor of both focal lengths.
    if ((shortest < 0 && longest < 0) || units < 1)
        return {};
    const double long_focal = longest / static_cast<double>(units);
    const double short_focal = shortest / static_cast<double>(units);
    // Equal ends, or no usable short end, mean a single focal length. With 1 unit per millimetre,
    // 50 and 50 give "50.0mm", while 24 and 105 give "24.0-105.0mm" further down.
    if (std::abs(short_focal - long_focal) < 0.1 || short_focal < 0.1)
        return one_decimal(long_focal) + "mm";
    if (long_focal >= 0.1)
        return one_decimal(short_focal) + "-" + one_decimal(long_focal) + "mm";
    return {};
}

// Bytes up to the first NUL, trimmed, as UTF-8 (Latin-1 when not UTF-8).
std::string text_until_nul(const prop::exif::exif_dir_entry& e)
{
    const auto bytes = e.text_data(4096);
    if (!bytes)
        return {};
    // Without a NUL the search ends at the last byte, and the whole value is the text.
    const auto nul = std::find(bytes->begin(), bytes->end(), std::uint8_t{0});
    const std::string raw(bytes->begin(), nul);
    const std::string text = str::utf8_or_latin1(raw);
    return str::trim(str::text_range(text)).str();
}

class property_visitor {
public:
    // Keeps a reference, so `set` must outlive the visitor.
    explicit property_visitor(prop::set& set) : m_set(set) {}

    void visit(prop::exif::exif_dir_entry& e)
    {
        // The kind must be settled before the tag, since directories number their tags
        // independently: tag 1 is the latitude reference in the GPS directory and the camera
        // settings in a Canon note.
        switch (e.kind) {
        case prop::exif::exif_dir_entry::main_kind: visit_main(e); break;
        case prop::exif::exif_dir_entry::gps_kind: visit_gps(e); break;
        case prop::exif::exif_dir_entry::canon_kind: visit_canon(e); break;
        default: break;
        }
    }

    // Stores the position when both coordinates were read and neither is 0.
    void apply_position()
    {
        // A coordinate that was not read still holds its starting 180 and fails the range test, so
        // one coordinate alone stores nothing.
        if (!(std::abs(m_latitude) < 180 && std::abs(m_longitude) < 180) || m_latitude == 0 || m_longitude == 0)
            return;
        // The hemisphere alone decides the sign. Taking the absolute value first keeps a latitude
        // already stored as negative from being flipped back to positive by an 'S'.
        m_set.set_real(prop::latitude, static_cast<float>(m_south ? -std::abs(m_latitude) : std::abs(m_latitude)));
        m_set.set_real(prop::longitude, static_cast<float>(m_west ? -std::abs(m_longitude) : std::abs(m_longitude)));
    }

private:
    void set_text(const prop::key* key, const prop::exif::exif_dir_entry& e) { m_set.set_text(key, intern(e.get_text())); }

    void visit_main(const prop::exif::exif_dir_entry& e)
    {
        switch (e.tag) {
        case exif_tag::image_description: set_text(prop::description, e); break;
        case exif_tag::make: set_text(prop::camera_manufacturer, e); break;
        case exif_tag::model: set_text(prop::camera, e); break;
        case exif_tag::orientation: m_set.set_int(prop::orientation, e.first_u16()); break;
        case exif_tag::date_time: set_date(e, date_rank::date_time); break;
        case exif_tag::date_time_original: set_date(e, date_rank::original); break;
        case exif_tag::date_time_digitized: set_date(e, date_rank::digitized); break;
        case exif_tag::rating: m_set.set_int(prop::rating, stars_of(e.first_u16())); break;
        // The percentage is turned into stars before stars_of sees it, since stars_of would take 1
        // to 5 percent for whole stars: 5 percent gives (5 + 19) / 20 = 1 star, and 50 percent
        // gives 3.
        case exif_tag::rating_percent: m_set.set_int(prop::rating, stars_of((e.first_u16() + 19u) / 20u)); break;
        case exif_tag::copyright: set_text(prop::copyright, e); break;
        case exif_tag::exposure_time: m_set.set_real(prop::exposure, static_cast<float>(unsigned_ratio(e.get_rational(0)))); break;
        case exif_tag::f_number: set_f_number(signed_ratio(e.get_rational(0))); break;
        case exif_tag::iso_speed: m_set.set_int(prop::iso, e.first_u16()); break;
        case exif_tag::aperture_value: set_aperture(signed_ratio(e.get_rational(0))); break;
        case exif_tag::focal_length: m_set.set_real(prop::focal_length, static_cast<float>(signed_ratio(e.get_rational(0)))); break;
        case exif_tag::user_comment: set_text(prop::comment, e); break;
        // XPComment just fills a gap, whereas UserComment is stored unconditionally, so a
        // UserComment prevails in whichever order the two come.
        case exif_tag::xp_comment:
            if (m_set.is_null(prop::comment))
                set_text(prop::comment, e);
            break;
        case exif_tag::focal_length_35mm: m_set.set_int(prop::focal_length_35mm_equivalent, e.first_u16()); break;
        case exif_tag::image_unique_id: set_text(prop::id, e); break;
        case exif_tag::lens_model: set_text(prop::lens, e); break;
        default: break;
        }
    }

    // Created from the first valid date of a rank above the one set, so
    // DateTimeOriginal replaces DateTime; every DateTimeDigitized replaces
    // what came before.
    void set_date(const prop::exif::exif_dir_entry& e, date_rank rank)
    {
        // Ranks compare in the order the enum declares them, which makes that order part of the
        // rule.
        if (rank < m_date_rank || (rank == m_date_rank && rank != date_rank::digitized))
            return;
        // The rank rises only once a date has been read, so a malformed DateTimeOriginal neither
        // erases the DateTime before it nor blocks a valid one after it.
        const auto date = read_exif_date(e);
        if (!date)
            return;
        m_set.set_date(prop::created, *date);
        m_date_rank = rank;
    }

    // Derives the aperture when none is set yet: f/4 gives ln 4 * 2.885 = 4. The test for a
    // positive number guards the logarithm. An ApertureValue met later replaces the derived value.
    void set_f_number(double f)
    {
        m_set.set_real(prop::f_number, static_cast<float>(f));
        if (f > 0 && m_set.is_null(prop::aperture))
            m_set.set_real(prop::aperture, static_cast<float>(std::log(f) * two_over_ln2));
    }

    // The counterpart of set_f_number: the entry's own value is stored outright and the other
    // property is only filled in. Whichever entry comes first, a recorded value takes precedence
    // over a computed one.
    void set_aperture(double apex)
    {
        m_set.set_real(prop::aperture, static_cast<float>(apex));
        if (m_set.is_null(prop::f_number))
            m_set.set_real(prop::f_number, static_cast<float>(prop::nearest_f_number(apex)));
    }

    double degrees(const prop::exif::exif_dir_entry& e) const
    {
        // Degrees, minutes and seconds are three rationals: 48/1, 51/1 and 30/1 give 48 + 0.85 +
        // 0.0083 = 48.8583. A part with a zero denominator adds nothing.
        return signed_ratio(e.get_rational(0)) + signed_ratio(e.get_rational(1)) / 60
            + signed_ratio(e.get_rational(2)) / 3600;
    }

    bool first_byte_is(const prop::exif::exif_dir_entry& e, char c) const
    {
        const auto bytes = e.data(1);
        return bytes && !bytes->empty() && (*bytes)[0] == static_cast<std::uint8_t>(c);
    }

    // Only collects the parts. A reference may come before or after its coordinate, so they are
    // combined in apply_position once the walk is over.
    void visit_gps(const prop::exif::exif_dir_entry& e)
    {
        switch (e.tag) {
        case exif_tag::latitude_ref: m_south = first_byte_is(e, 'S'); break;
        case exif_tag::latitude: m_latitude = degrees(e); break;
        case exif_tag::longitude_ref: m_west = first_byte_is(e, 'W'); break;
        case exif_tag::longitude: m_longitude = degrees(e); break;
        default: break;
        }
    }

    void visit_canon(const prop::exif::exif_dir_entry& e)
    {
        std::string lens;
        if (e.tag == exif_tag::camera_settings && e.count >= 28 && e.count <= 999)
            lens = canon_lens_of(e);
        else if (e.tag == exif_tag::canon_lens_model)
            lens = text_until_nul(e);
        // An empty result must not reach the set, or an unknown Canon lens would wipe a name
        // already taken from LensModel.
        const str::cached text = str::cache_trimmed(lens.c_str());
        if (!text.empty())
            m_set.set_text(prop::lens, text);
    }

    prop::set& m_set;
    date_rank m_date_rank = date_rank::none;
    // 180 marks a coordinate as not read, because apply_position accepts only magnitudes below it.
    double m_latitude = 180;
    double m_longitude = 180;
    bool m_south = false;
    bool m_west = false;
};

}  // namespace

namespace prop::exif {

void parse(te::byte_window block, prop::set& set)
{
    if (block.length == 0)
        return;
    property_visitor visitor(set);
    try {
        // Most properties go into `set` during the walk and stay there if it throws. The position
        // is the one held back, which is why both ways out apply it.
        visit(block, [&](exif_dir_entry& e) { visitor.visit(e); });
    } catch (...) {
        visitor.apply_position();
        throw;
    }
    visitor.apply_position();
}

void parse(std::span<const std::uint8_t> bytes, prop::set& set)
{
    // The source is a local that the window reads through, so the walk must finish before this
    // call returns, as it does.
    const te::memory_source source(bytes);
    parse(te::whole(source), set);
}

}  // namespace prop::exif
