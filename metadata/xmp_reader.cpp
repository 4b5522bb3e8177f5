// metadata/xmp_reader.cpp: the RDF/XML reader on Expat and its entries.
#include "metadata/xmp_reader.h"

#include "foundation/date.h"
#include "foundation/error_log.h"
#include "foundation/string_pool.h"
#include "foundation/text_format.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

// Debian's Expat is built with DTD support; the declaration of its entity
// expansion limits depends on this macro, which expat.h does not set itself.
#define XML_DTD 1
#include <expat.h>

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

namespace prop {

namespace {

// How a value of a name turns into a property.
enum class rule {
    text,            // trimmed, interned text
    item_text,       // text, only inside rdf:li or as an attribute
    digits,          // every decimal digit in order
    percent_rating,  // 1-20 one star, 21-40 two, ... 81-100 five
    date,            // Created from an ISO date
    date_or_year,    // Created, else Year from a bare number
    coordinate,      // signed decimal degrees
    pair,            // "3/12" -> (3, 12)
};

// One row ties a qualified name to its property and its rule. `key` holds the address of the
// property's key pointer, not the pointer itself, so the table can be built before the keys are
// set up; apply_value() reads through it at the time of use.
struct name_row {
    const char* name;
    const prop::key* const* key;
    rule how;
};

// The names the reader knows; the id of a row is its position + 1.
const name_row name_rows[] = {
    {"dc:subject", &prop::tag, rule::item_text},
    {"dc:title", &prop::title, rule::item_text},
    {"dc:description", &prop::description, rule::item_text},
    {"exif:UserComment", &prop::comment, rule::item_text},
    {"xmp:Rating", &prop::rating, rule::digits},
    {"MicrosoftPhoto:Rating", &prop::rating, rule::percent_rating},
    {"xap:CreateDate", &prop::created, rule::date},
    {"xmp:CreateDate", &prop::created, rule::date_or_year},
    {"exif:DateTimeDigitized", &prop::created, rule::date},
    {"photoshop:City", &prop::city, rule::text},
    {"photoshop:State", &prop::state, rule::text},
    {"photoshop:Country", &prop::country, rule::text},
    {"dc:creator", &prop::artist, rule::item_text},
    {"photoshop:Credit", &prop::credit, rule::text},
    {"photoshop:Source", &prop::source, rule::text},
    {"dc:rights", &prop::copyright, rule::item_text},
    {"xmpDM:cameraModel", &prop::camera, rule::text},
    {"tiff:Make", &prop::camera_manufacturer, rule::text},
    {"tiff:Model", &prop::camera, rule::text},
    {"aux:Lens", &prop::lens, rule::text},
    {"exif:GPSLatitude", &prop::latitude, rule::coordinate},
    {"exif:GPSLongitude", &prop::longitude, rule::coordinate},
    {"crs:RawFileName", &prop::raw_file, rule::text},
    {"xmpDM:logComment", &prop::comment, rule::text},
    {"xmpDM:album", &prop::album, rule::text},
    {"xmpDM:artist", &prop::artist, rule::text},
    {"xmpDM:albumArtist", &prop::album_artist, rule::text},
    {"xmpDM:genre", &prop::genre, rule::text},
    {"xmpDM:trackNumber", &prop::track, rule::pair},
    {"xmpDM:discNumber", &prop::disk, rule::pair},
    {"xmpDM:episode", &prop::episode, rule::digits},
    {"xmpDM:season", &prop::season, rule::digits},
    {"xmpDM:show", &prop::show, rule::text},
};

// Also the highest valid id, since ids run from 1 to name_count; apply_value() checks against it
// before indexing the table.
constexpr int name_count = static_cast<int>(std::size(name_rows));

// Orders the map by the characters behind the pointers. The default order would compare addresses,
// and a name handed over by Expat would never match a literal of the table.
struct icmp_less {
    bool operator()(const char* a, const char* b) const { return str::icmp(a, b) < 0; }
};

// The table id of `name` (case-insensitive), 0 when it is not in the table.
int id_of(const char* name)
{
    // Built on the first call and only read after that. The keys point at the string literals of
    // name_rows, which live as long as the program, so nothing is copied.
    static const std::map<const char*, int, icmp_less> ids = [] {
        std::map<const char*, int, icmp_less> m;
        for (int i = 0; i < name_count; ++i)
            m.emplace(name_rows[i].name, i + 1);
        return m;
    }();
    const auto found = ids.find(name);
    return found == ids.end() ? 0 : found->second;
}

// The namespace identifier that opens the XMP packet of a JPEG APP1 segment.
constexpr std::string_view app1_signature("http://ns.adobe.com/xap/1.0/\0", 29);
// One byte more than the 29 of app1_signature, so the comparison in xmp_io::parse() stays inside
// the buffer and at least one byte is left once the signature is skipped.
constexpr std::size_t min_packet_size = 30;

// Entity expansion may make a document at most this many times larger, once
// it has grown past the threshold.
constexpr float max_amplification = 20.0f;
// 1 << 20 is 1,048,576 bytes; the ratio above is not enforced for output smaller than this.
constexpr unsigned long long amplification_threshold = 1 << 20;

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads an integer like scanf's %d: blanks, an optional sign, digits.
std::optional<int> scan_int(const char*& p, const char* end)
{
    // std::from_chars skips no blanks and takes no leading '+', so both are stepped over by hand;
    // a '-' is left for it to read.
    while (p < end && is_blank(*p))
        ++p;
    if (p < end && *p == '+')
        ++p;
    int value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    // Covers a missing number as well as one that does not fit an int. `p` then stands after any
    // blanks and '+' already passed, so a caller that wants to try again must reset it.
    if (error != std::errc())
        return std::nullopt;
    p = next;
    return value;
}

// Reads a number like scanf's %f.
std::optional<float> scan_float(const char*& p, const char* end)
{
    while (p < end && is_blank(*p))
        ++p;
    if (p < end && *p == '+')
        ++p;
    // std::from_chars ignores the locale, so the decimal separator is '.' wherever the program
    // runs.
    float value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc())
        return std::nullopt;
    p = next;
    return value;
}

// Moves `p` past a comma and leaves it in place when there is none. The end test comes first
// because `*end` is not part of the number text.
bool skip_comma(const char*& p, const char* end)
{
    if (p == end || *p != ',')
        return false;
    ++p;
    return true;
}

// "d,m,sH" or "d,m.mH" in signed degrees; none in neither form.
std::optional<double> read_gps_coordinate(str::text_range text)
{
    // The shortest text with two one-digit numbers is "1,2N", four bytes. The check also makes
    // reading the last byte below valid.
    if (text.size() < 4)
        return std::nullopt;
    const char hemisphere = text.end[-1];
    const double sign = (hemisphere == 'S' || hemisphere == 'W' || hemisphere == 's' || hemisphere == 'w') ? -1 : 1;
    // The hemisphere letter is cut off, so the scans see only numbers and commas.
    const char* end = text.end - 1;
    const char* p = text.begin;
    const auto d = scan_int(p, end);
    // Each scan runs only if the one before it succeeded and a comma followed. A value in `s`
    // therefore proves that `d` and `m` hold values too. "48,51,24N" gives 48 + 51/60 + 24/3600,
    // about 48.8567.
    const auto m = d && skip_comma(p, end) ? scan_int(p, end) : std::nullopt;
    const auto s = m && skip_comma(p, end) ? scan_int(p, end) : std::nullopt;
    if (s)
        return sign * (*d + *m / 60.0 + *s / 3600.0);
    // The integer scans have moved `p`, so the second form starts over. "48,51.4S" stops the first
    // attempt at the '.', then reads as 48 and 51.4 and gives about -48.8567.
    p = text.begin;
    const auto degrees = scan_float(p, end);
    const auto minutes = degrees && skip_comma(p, end) ? scan_float(p, end) : std::nullopt;
    if (minutes)
        return sign * (static_cast<double>(*degrees) + static_cast<double>(*minutes) / 60.0);
    return std::nullopt;
}

bool is_number_text(str::text_range text)
{
    for (const char c : text.view()) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == ','))
            return false;
    }
    // The loop accepts an empty text, so it is turned down here.
    return !text.empty();
}

std::optional<te::date_t> read_date(str::text_range text)
{
    te::date_t date;
    if (!date.parse_iso(text.view()) || !date.is_valid())
        return std::nullopt;
    return date;
}

}  // namespace

// A parser made without namespace processing reports names with their prefixes as written, which
// is the form the name table holds.
xmp_parser::xmp_parser(prop::set& target) : m_parser(XML_ParserCreate(nullptr)), m_target(target)
{
    if (!m_parser)
        throw std::bad_alloc();
    // The handlers are static functions; Expat passes this pointer back as their first argument.
    // The object must stay at its address while parsing, one reason it cannot be copied.
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &on_start_element, &on_end_element);
    XML_SetCharacterDataHandler(m_parser, &on_text);
    XML_SetEntityDeclHandler(m_parser, &on_entity_declaration);
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_parser, max_amplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(m_parser, amplification_threshold);
}

xmp_parser::~xmp_parser()
{
    XML_ParserFree(m_parser);
}

// Good for one call per object: the input is handed over as final, and Expat takes no more after
// that without a reset.
void xmp_parser::parse(std::span<const std::uint8_t> bytes)
{
    std::size_t size = bytes.size();
    // Expat would report padding NULs after the root element as an error. The loop stops at one
    // byte, so a buffer of zeros alone still reaches Expat and fails there.
    while (size > 1 && bytes[size - 1] == 0)
        --size;
    // XML_Parse takes its length as an int; a larger size is refused before the cast could change
    // it.
    const bool too_large = size > static_cast<std::size_t>(std::numeric_limits<int>::max());
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    if (too_large || XML_Parse(m_parser, text, static_cast<int>(size), XML_TRUE) != XML_STATUS_OK) {
        throw std::runtime_error(str::format("Parse error at line %d, column %d\n",
                                             static_cast<int>(XML_GetCurrentLineNumber(m_parser)),
                                             static_cast<int>(XML_GetCurrentColumnNumber(m_parser))));
    }
}

// A known name becomes the open property and stays so through unknown containers: in dc:title >
// rdf:Alt > rdf:li the id of dc:title is still current when the item's text arrives.
void xmp_parser::on_start_element(void* self, const char* name, const char** attributes)
{
    auto& p = *static_cast<xmp_parser*>(self);
    if (const int id = id_of(name))
        p.m_current = id;
    else
        p.m_in_item = std::strcmp(name, "rdf:li") == 0;
    // Drops the indentation or text that stood between the parent's tag and this one.
    p.m_text.clear();
    // Expat passes names and values alternately, ended by a null pointer. Attributes count as
    // items, so rule::item_text accepts them.
    for (const char** a = attributes; a[0] && a[1]; a += 2) {
        if (const int id = id_of(a[0]))
            p.apply_value(id, /*in_item=*/true, str::text_range(a[1]));
    }
}

void xmp_parser::on_end_element(void* self, const char* name)
{
    auto& p = *static_cast<xmp_parser*>(self);
    // The value is applied before the state below is reset, because it depends on the open
    // property and the item flag. Outside a known property the id is 0 and apply_value() does
    // nothing.
    if (!p.m_text.empty())
        p.apply_value(p.m_current, p.m_in_item, str::trim(str::text_range(p.m_text)));
    const int id = id_of(name);
    if (id != 0 && id == p.m_current)
        p.m_current = 0;
    else if (p.m_in_item && std::strcmp(name, "rdf:li") == 0)
        p.m_in_item = false;
    p.m_text.clear();
}

// Expat may deliver one run of text in several calls, so the pieces are collected until the next
// tag.
void xmp_parser::on_text(void* self, const char* text, int length)
{
    if (length > 0)
        static_cast<xmp_parser*>(self)->m_text.append(text, static_cast<std::size_t>(length));
}

// Stopping without the option to resume makes XML_Parse fail, and parse() throws. Entity
// declarations precede the root element, so no property has been applied by then.
void xmp_parser::on_entity_declaration(void* self, const char*, int, const char*, int, const char*, const char*,
                                       const char*, const char*)
{
    // XMP has no use for entities; refusing their declarations stops entity
    // expansion attacks before they start.
    XML_StopParser(static_cast<xmp_parser*>(self)->m_parser, XML_FALSE);
}

void xmp_parser::apply_value(int id, bool in_item, str::text_range value)
{
    if (value.empty() || id < 1 || id > name_count)
        return;
    const name_row& row = name_rows[id - 1];
    const prop::key* key = *row.key;
    switch (row.how) {
    case rule::item_text:
        // Text directly inside such an element, as in <dc:title>Sunset</dc:title>, is dropped; it
        // has to stand in an rdf:li.
        if (!in_item)
            return;
        [[fallthrough]];
    case rule::text:
        m_target.set_text(key, str::cache_trimmed(value.begin, static_cast<std::ptrdiff_t>(value.size())));
        return;
    case rule::digits:
        m_target.set_int(key, str::parse_digits(value));
        return;
    case rule::percent_rating: {
        const int percent = str::parse_digits(value);
        // Division by 20 rounded up: 20 gives 1, 21 gives 1 + 1 = 2, 100 gives 5, and 0 stays 0.
        m_target.set_int(key, percent / 20 + (percent % 20 != 0 ? 1 : 0));
        return;
    }
    case rule::date:
    case rule::date_or_year:
        // A full date wins; the year is tried only when no valid date could be read, and only for
        // the date_or_year rule.
        if (const auto date = read_date(value))
            m_target.set_date(prop::created, *date);
        else if (row.how == rule::date_or_year && is_number_text(value))
            m_target.set_int(prop::year, str::parse_digits(value));
        return;
    case rule::coordinate:
        // An unreadable coordinate leaves the property untouched instead of storing 0.
        if (const auto degrees = read_gps_coordinate(value))
            m_target.set_real(key, static_cast<float>(*degrees));
        return;
    case rule::pair: {
        const str::cached text = str::string_pool::instance().intern(value);
        const auto [number, count] = prop::parse_pair(text);
        m_target.set_pair(key, number, count);
        return;
    }
    }
}

}  // namespace prop

namespace prop::xmp_io {

void parse(std::span<const std::uint8_t> bytes, prop::set& set)
{
    if (bytes.size() < min_packet_size)
        return;
    if (std::memcmp(bytes.data(), app1_signature.data(), app1_signature.size()) == 0)
        bytes = bytes.subspan(app1_signature.size());
    // Covers the constructor as well, so a failed parser allocation is logged like a parse error.
    try {
        xmp_parser(set).parse(bytes);
    } catch (const std::exception& e) {
        te::log_exception("void __cdecl metadata_xmp::parse(class prop::set &,const unsigned char *,unsigned int)", e);
    }
}

// A true coordinate of 0 and an unreadable text give the same result; apply_value() uses
// read_gps_coordinate() directly to tell them apart.
double parse_gps_coordinate(str::text_range text)
{
    return read_gps_coordinate(text).value_or(0.0);
}

}  // namespace prop::xmp_io
