// metadata/xmp_writer.cpp: metadata edits into XMP through Exempi's C API.
#include "metadata/xmp_writer.h"

#include "foundation/arithmetic.h"
#include "foundation/file_path.h"
#include "metadata/edit_check.h"
#include "metadata/exif_tags.h"
#include "metadata/exif_visitor.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "metadata/iptc_reader.h"
#include "metadata/metadata_edits.h"
#include "metadata/photo_scanner.h"
#include "metadata/xmp_placement.h"
#include "platform/file_system.h"
#include "platform/staged_file.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace prop::xmp_io {
namespace {

constexpr char ns_dynamic_media[] = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";
// As Microsoft publishes it; files written before may carry the old form
// with a trailing slash, whose rating is replaced along with the new one.
constexpr char ns_microsoft_photo[] = "http://ns.microsoft.com/photo/1.0";
constexpr char ns_microsoft_photo_old[] = "http://ns.microsoft.com/photo/1.0/";
// Sidecars are small text files; a larger one is not read (nor replaced).
constexpr std::uint64_t max_sidecar_size = 16 * 1024 * 1024;

struct xmp_deleter {
    void operator()(_Xmp* p) const { xmp_free(p); }
    void operator()(_XmpString* p) const { xmp_string_free(p); }
    void operator()(_XmpFile* p) const { xmp_files_free(p); }
    void operator()(_XmpIterator* p) const { xmp_iterator_free(p); }
};
using xmp_ptr = std::unique_ptr<_Xmp, xmp_deleter>;
using xmp_string = std::unique_ptr<_XmpString, xmp_deleter>;
using xmp_file = std::unique_ptr<_XmpFile, xmp_deleter>;

std::string toolkit_error(const char* what)
{
    return std::string(what) + " (Exempi error " + std::to_string(xmp_get_error()) + ")";
}

bool has_property(_Xmp* xmp, const char* schema, const char* name)
{
    return xmp_has_property(xmp, schema, name);
}

void set_text(_Xmp* xmp, const char* schema, const char* name, const char* text)
{
    (void)xmp_set_property(xmp, schema, name, text, 0);
}

void set_localised(_Xmp* xmp, const char* name, const char* text)
{
    (void)xmp_set_localized_text(xmp, NS_DC, name, "", "x-default", text, 0);
}

// The toolkit takes tiff:DateTime and exif:DateTimeDigitized for aliases
// of xmp:ModifyDate and xmp:CreateDate: its parse moves them there (and
// drops them where those exist), and it writes nothing under their own
// names. A write changes only what it was asked to: what a parse moved is
// put back once the packet is edited, under a stand-in namespace that the
// serialised text then names as the real one.
class moved_dates final {
public:
    // What `packet` holds of the dates as written, and what the toolkit's
    // parse of it into `parsed` made of them.
    moved_dates(std::string_view packet, _Xmp* parsed)
    {
        std::string text(packet);
        for (const moved_date& d : dates)
            replace_all(text, d.schema, d.stand_in);
        const xmp_ptr scratch(xmp_new_empty());
        const bool read = scratch && xmp_parse(scratch.get(), text.data(), text.size());
        for (std::size_t i = 0; i < std::size(dates); ++i) {
            if (read) {
                m_written[i] = property_text(scratch.get(), dates[i].stand_in, dates[i].name);
                m_target_written[i] = property_text(scratch.get(), NS_XAP, dates[i].moved_to);
            }
            m_target_parsed[i] = property_text(parsed, NS_XAP, dates[i].moved_to);
        }
    }

    // Puts the moved dates of the edited packet `xmp` back as written
    // (under their stand-in namespaces; see put_back_names); an xmp: date
    // the edit left as the parse made it goes back to what was written too.
    void restore(_Xmp* xmp) const
    {
        for (std::size_t i = 0; i < std::size(dates); ++i) {
            if (!m_written[i])
                continue;
            const moved_date& d = dates[i];
            if (property_text(xmp, NS_XAP, d.moved_to) == m_target_parsed[i]) {
                if (m_target_written[i])
                    set_text(xmp, NS_XAP, d.moved_to, m_target_written[i]->c_str());
                else
                    (void)xmp_delete_property(xmp, NS_XAP, d.moved_to);
            }
            set_text(xmp, d.stand_in, d.name, m_written[i]->c_str());
        }
    }

    // Names the restored dates in the serialised packet `text` with their
    // real namespace and prefix. `keep_length`: the text keeps its length
    // (the padding before the packet's end takes up what the names lose).
    void put_back_names(std::string& text, bool keep_length) const
    {
        const std::size_t length = text.size();
        for (std::size_t i = 0; i < std::size(dates); ++i) {
            if (!m_written[i])
                continue;
            const moved_date& d = dates[i];
            const std::string stand_in = prefix_of(d.stand_in);
            const std::string real = prefix_of(d.schema);
            if (stand_in.empty() || real.empty())
                continue;
            replace_all(text, "<" + stand_in + ":" + d.name + ">", "<" + real + ":" + d.name + ">");
            replace_all(text, "</" + stand_in + ":" + d.name + ">", "</" + real + ":" + d.name + ">");
            const std::string declared = "xmlns:" + real + "=\"" + d.schema + "\"";
            const std::string stand_in_declared = "xmlns:" + stand_in + "=\"" + d.stand_in + "\"";
            replace_all(text, stand_in_declared, text.find(declared) == std::string::npos ? declared : std::string());
        }
        const auto end = text.rfind("<?xpacket end");
        if (keep_length && text.size() < length && end != std::string::npos)
            text.insert(end, length - text.size(), ' ');
    }

    // Registers the stand-in namespaces (the toolkit refuses, on standard
    // error, to look into one it does not know); false when it cannot.
    static bool register_stand_ins()
    {
        const xmp_string prefix(xmp_string_new());
        bool registered = prefix != nullptr;
        for (const moved_date& d : dates)
            registered = registered && xmp_register_namespace(d.stand_in, d.stand_in_prefix, prefix.get());
        return registered;
    }

private:
    struct moved_date {
        const char* schema;
        const char* name;
        const char* moved_to;  // in NS_XAP
        const char* stand_in;  // a namespace the toolkit moves nothing of
        const char* stand_in_prefix;
    };
    static constexpr moved_date dates[] = {
        {NS_TIFF, "DateTime", "ModifyDate", "urn:tessavorin:written:tiff/", "tessavorinTiff"},
        {NS_EXIF, "DateTimeDigitized", "CreateDate", "urn:tessavorin:written:exif/", "tessavorinExif"},
    };

    static void replace_all(std::string& text, std::string_view from, std::string_view to)
    {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    // The prefix the toolkit gives `schema`, without its colon; "" for none.
    static std::string prefix_of(const char* schema)
    {
        const xmp_string prefix(xmp_string_new());
        if (!prefix || !xmp_namespace_prefix(schema, prefix.get()))
            return {};
        std::string text = xmp_string_cstr(prefix.get());
        if (!text.empty() && text.back() == ':')
            text.pop_back();
        return text;
    }

    static std::optional<std::string> property_text(_Xmp* xmp, const char* schema, const char* name)
    {
        const xmp_string value(xmp_string_new());
        std::uint32_t options = 0;
        if (!xmp || !value || !xmp_get_property(xmp, schema, name, value.get(), &options) || !XMP_IS_PROP_SIMPLE(options))
            return std::nullopt;
        return std::string(xmp_string_cstr(value.get()));
    }

    std::optional<std::string> m_written[std::size(dates)];         // the moved property as written
    std::optional<std::string> m_target_written[std::size(dates)];  // its xmp: target as written
    std::optional<std::string> m_target_parsed[std::size(dates)];   // its xmp: target after the parse
};

std::string coordinate_text(double degrees, char positive, char negative)
{
    const auto [d, m, s] = to_dms(degrees);
    char text[64];
    std::snprintf(text, sizeof text, "%lu,%lu,%lu%c", d, m, s, degrees >= 0 ? positive : negative);
    return text;
}

// Both coordinates are set (180 stands for none).
bool has_coordinates(const metadata_edits& edits)
{
    return edits.latitude != 180.0 && edits.longitude != 180.0;
}

bool touches_tags(const metadata_edits& edits)
{
    return !edits.values.is_null(prop::tag) || !edits.removed.is_null(prop::tag);
}

bool has_place(const metadata_edits& edits)
{
    return edits.place_id != 0 || !str::is_empty(edits.city) || !str::is_empty(edits.state)
           || !str::is_empty(edits.country) || (edits.latitude != 180.0 && edits.longitude != 180.0);
}

void set_or_delete(_Xmp* xmp, const char* name, str::cached text)
{
    if (str::is_empty(text))
        (void)xmp_delete_property(xmp, NS_PHOTOSHOP, name);
    else
        set_text(xmp, NS_PHOTOSHOP, name, text);
}

// `exif_gps`: the file's EXIF holds a position, which counts as the file's
// coordinates as much as the packet's.
void apply_place(_Xmp* xmp, const metadata_edits& edits, const write_options& options, bool exif_gps)
{
    const bool file_has_both =
        exif_gps || (has_property(xmp, NS_EXIF, "GPSLatitude") && has_property(xmp, NS_EXIF, "GPSLongitude"));
    const bool both_set = edits.latitude != 180.0 && edits.longitude != 180.0;
    if (both_set && (options.overwrite_gps || !file_has_both)) {
        set_text(xmp, NS_EXIF, "GPSLatitude", coordinate_text(edits.latitude, 'N', 'S').c_str());
        set_text(xmp, NS_EXIF, "GPSLongitude", coordinate_text(edits.longitude, 'E', 'W').c_str());
    }
    set_or_delete(xmp, "City", edits.city);
    set_or_delete(xmp, "State", edits.state);
    set_or_delete(xmp, "Country", edits.country);
}

// One key and the XMP property that holds it.
struct xmp_row {
    const prop::key* key;
    const char* schema;
    const char* name;
    enum { text, localised, display_text, date, rating } form;
};

const std::vector<xmp_row>& rows()
{
    static const std::vector<xmp_row> table = {
        {prop::copyright, NS_DC, "rights", xmp_row::localised},
        {prop::title, NS_DC, "title", xmp_row::localised},
        {prop::description, NS_DC, "description", xmp_row::localised},
        {prop::comment, ns_dynamic_media, "logComment", xmp_row::text},
        {prop::rating, NS_XAP, "Rating", xmp_row::rating},
        {prop::album, ns_dynamic_media, "album", xmp_row::text},
        {prop::album_artist, ns_dynamic_media, "albumArtist", xmp_row::text},
        {prop::genre, ns_dynamic_media, "genre", xmp_row::text},
        {prop::show, ns_dynamic_media, "show", xmp_row::text},
        {prop::year, NS_XAP, "CreateDate", xmp_row::display_text},
        {prop::created, NS_XAP, "CreateDate", xmp_row::date},
        {prop::episode, ns_dynamic_media, "episode", xmp_row::display_text},
        {prop::season, ns_dynamic_media, "season", xmp_row::display_text},
        {prop::track, ns_dynamic_media, "trackNumber", xmp_row::display_text},
        {prop::disk, ns_dynamic_media, "discNumber", xmp_row::display_text},
        {prop::artist, ns_dynamic_media, "artist", xmp_row::display_text},
    };
    return table;
}

// The rating under the namespace's old form, when a packet read before
// registered that form (the toolkit refuses unknown namespaces).
void delete_old_microsoft_rating(_Xmp* xmp)
{
    const xmp_string prefix(xmp_string_new());
    if (xmp_namespace_prefix(ns_microsoft_photo_old, prefix.get()))
        (void)xmp_delete_property(xmp, ns_microsoft_photo_old, "Rating");
}

// The date `values` holds for `k`, whatever day it names: a date after
// today, which readers take for none, is still the one the edit asks for
// (a clock shifted forward). The zero date when there is none.
te::date_t asked_date(const prop::set& values, const prop::key* k)
{
    const auto entries = values.entries_of(k);
    return entries.empty() ? te::date_t() : te::date_t::from_seconds_since_2000(entries.front().value.i);
}

// "YYYY:MM:DD hh:mm:ss", the EXIF form of `date`; empty for the zero date
// and one outside the calendar.
std::string exif_date_text(te::date_t date)
{
    if (date.value() == 0)
        return {};
    std::string text = date_text(date);
    if (text.size() != 19)
        return {};
    text[4] = text[7] = ':';
    text[10] = ' ';
    return text;
}

// True when `values` sets the row's value.
bool sets(const prop::set& values, const xmp_row& row)
{
    if (row.form == xmp_row::date)
        return asked_date(values, row.key).value() != 0;
    return !values.is_null(row.key);
}

void apply_value(_Xmp* xmp, const xmp_row& row, const prop::set& values)
{
    switch (row.form) {
    case xmp_row::text:
        set_text(xmp, row.schema, row.name, values.get_text(row.key, ""));
        return;
    case xmp_row::localised:
        set_localised(xmp, row.name, values.get_text(row.key, ""));
        return;
    case xmp_row::display_text:
        set_text(xmp, row.schema, row.name, values.text(row.key, false).c_str());
        return;
    case xmp_row::date:
        set_text(xmp, row.schema, row.name, date_text(asked_date(values, row.key)).c_str());
        return;
    case xmp_row::rating: {
        const int stars = std::clamp(values.get_int(row.key, 0), 0, 5);
        (void)xmp_set_property_int32(xmp, NS_XAP, "Rating", stars, 0);
        (void)xmp_set_property_int32(xmp, ns_microsoft_photo, "Rating", std::min(stars * 20, 99), 0);
        delete_old_microsoft_rating(xmp);
        return;
    }
    }
}

void delete_value(_Xmp* xmp, const xmp_row& row)
{
    (void)xmp_delete_property(xmp, row.schema, row.name);
    if (row.form == xmp_row::rating) {
        (void)xmp_delete_property(xmp, ns_microsoft_photo, "Rating");
        delete_old_microsoft_rating(xmp);
    }
}

te::tag_list tags_of(const prop::set& set)
{
    te::tag_list tags;
    for (const char* text : set.strings_of(prop::tag))
        tags.push_back(str::string_pool::instance().intern(str::text_range(text)));
    return tags;
}

// The tags of the packet's dc:subject, in order.
te::tag_list subject_of(_Xmp* xmp)
{
    te::tag_list present;
    const xmp_string item(xmp_string_new());
    for (int i = 1; xmp_get_array_item(xmp, NS_DC, "subject", i, item.get(), nullptr); ++i)
        present.push_back(str::string_pool::instance().intern(str::text_range(xmp_string_cstr(item.get()))));
    return present;
}

// `held`: tags the file holds elsewhere (a JPEG's IPTC keywords), which
// readers show along with the packet's and so are kept as much.
void apply_tags(_Xmp* xmp, const metadata_edits& edits, const te::tag_list& held)
{
    te::tag_list present = subject_of(xmp);
    te::append_tags(present, held);
    te::remove_tags(present, tags_of(edits.removed));
    te::append_tags(present, tags_of(edits.values));
    te::sort_unique_tags(present);
    te::clean_tags(present);
    (void)xmp_delete_property(xmp, NS_DC, "subject");
    for (str::cached tag : present)
        (void)xmp_append_array_item(xmp, NS_DC, "subject", XMP_PROP_ARRAY_IS_UNORDERED, tag, 0);
}

// The edit step shared by every writer. Removing a key deletes its property
// (an empty value there would read as a value). An edit of the tags starts
// from the packet's and `held_tags` (see apply_tags).
void apply_edits(_Xmp* xmp, const metadata_edits& edits, const write_options& options, bool exif_gps = false,
                 const te::tag_list& held_tags = {})
{
    if (has_place(edits))
        apply_place(xmp, edits, options, exif_gps);
    for (const xmp_row& row : rows()) {
        if (sets(edits.values, row))
            apply_value(xmp, row, edits.values);
        else if (!edits.removed.is_null(row.key))
            delete_value(xmp, row);
    }
    if (touches_tags(edits))
        apply_tags(xmp, edits, held_tags);
    // A packet that mirrors the EXIF dates keeps them in step with its
    // CreateDate, or readers of those would still show the old date.
    if (const te::date_t created = asked_date(edits.values, prop::created); created.value() != 0)
        for (const char* name : {"DateTimeOriginal", "DateTimeDigitized"})
            if (has_property(xmp, NS_EXIF, name))
                set_text(xmp, NS_EXIF, name, date_text(created).c_str());
}

bool serialise(_Xmp* xmp, std::uint32_t options, std::string& out, std::uint32_t padding = 0)
{
    const xmp_string text(xmp_string_new());
    if (!xmp_serialize(xmp, text.get(), options, padding))
        return false;
    out.assign(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
    return true;
}

// The extension of the file's name with its dot, lower case; empty without one.
std::string lower_extension(const te::file_path& path)
{
    const std::string name = std::string(path.name().c_str());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool is_jpeg(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe";
}

// A classic TIFF by its name: TIFF pictures and DNG raw files.
bool is_tiff(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".tif" || ext == ".tiff" || ext == ".dng";
}

bool touches_rating(const metadata_edits& edits)
{
    return !edits.values.is_null(prop::rating) || !edits.removed.is_null(prop::rating);
}

// Changes the JPEG's own EXIF block in place: `patch` edits its bytes and
// gives the number of values it wrote.
using exif_patch = std::function<int(std::span<std::uint8_t>)>;

// The EXIF block of the JPEG `path` as `patch` changed it, and its offset;
// an empty block when the file has no EXIF or `patch` wrote nothing. False
// when the file cannot be read.
bool patched_exif(const std::string& path, const exif_patch& patch, std::vector<std::uint8_t>& block,
                  std::uint64_t& offset)
{
    const te::file_source source(path);
    if (!source.is_open())
        return false;
    const photo_scanner scan(source);
    if (scan.exif.empty())
        return true;
    block.resize(static_cast<std::size_t>(scan.exif.size));
    if (!source.read(scan.exif.offset, block))
        return false;
    offset = scan.exif.offset;
    if (patch(block) == 0)
        block.clear();
    return true;
}

// The keywords of the JPEG `path`'s IPTC block, as the reader takes them;
// none when it has no such block or cannot be read.
te::tag_list iptc_keywords(const te::file_path& path)
{
    const te::file_source file(path.str());
    if (!file.is_open())
        return {};
    const photo_scanner scan(file);
    if (scan.iptc.empty())
        return {};
    constexpr std::uint64_t max_block_size = 16 * 1024 * 1024;
    prop::set read;
    prop::iptc::parse(prop::iptc::join_app13(te::whole(file), scan.iptc, max_block_size), read);
    return tags_of(read);
}

// True when the JPEG `path` holds a GPS position (latitude and longitude)
// in its own EXIF block.
bool exif_has_gps(const te::file_path& path)
{
    if (!is_jpeg(path))
        return false;
    const te::file_source file(path.str());
    if (!file.is_open())
        return false;
    const photo_scanner scan(file);
    if (scan.exif.empty())
        return false;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(scan.exif.size));
    if (!file.read(scan.exif.offset, block))
        return false;
    bool latitude = false;
    bool longitude = false;
    prop::exif::visit(std::span<const std::uint8_t>(block), [&](prop::exif::exif_dir_entry& e) {
        if (e.kind != prop::exif::exif_dir_entry::gps_kind)
            return;
        latitude = latitude || e.tag == te::exif_tag::latitude;
        longitude = longitude || e.tag == te::exif_tag::longitude;
    });
    return latitude && longitude;
}

// The EXIF form of the position `edits` sets.
prop::exif::gps_position exif_position_of(const metadata_edits& edits)
{
    prop::exif::gps_position position;
    const auto latitude = to_dms(edits.latitude);
    const auto longitude = to_dms(edits.longitude);
    for (int i = 0; i < 3; ++i) {
        position.latitude[i] = static_cast<std::uint32_t>(latitude[i]);
        position.longitude[i] = static_cast<std::uint32_t>(longitude[i]);
    }
    position.south = edits.latitude < 0;
    position.west = edits.longitude < 0;
    return position;
}

// The file's bytes, whole; false when it cannot be read.
bool read_whole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    const te::file_source source(path);
    if (!source.is_open())
        return false;
    bytes.resize(static_cast<std::size_t>(source.size()));
    return source.read(0, bytes);
}

using written = platform::result<write_notice>;

// A write's failure with errno value `error` and the text `why`.
written refused(int error, std::string why)
{
    return written::failure(error, std::move(why));
}

// The failure of the call `what` that gave `r`, its system text the cause.
written failure_of(const char* what, platform::io_result r)
{
    return written::failure(r.error, std::string(what) + ": " + r.text());
}

// How the packet of a file type is found and replaced in its bytes.
struct placement {
    std::optional<std::string> (*packet)(std::span<const std::uint8_t>);
    std::optional<std::vector<std::uint8_t>> (*with_packet)(std::span<const std::uint8_t>, std::string_view);
};

// The placement of `path`'s type by its extension: JPEG, PNG, classic TIFF
// (DNG too), GIF, Photoshop, MP3 and AVI files get their packet placed here,
// not through the toolkit's file handlers, whose reconciliation rewrites
// EXIF, IPTC, ID3 and INFO entries nobody edited (GIF: over the blocks
// after the packet). None for the types the toolkit writes.
std::optional<placement> placement_of(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    if (is_jpeg(path))
        return placement{&jpeg_packet, &jpeg_with_packet};
    if (is_tiff(path))
        return placement{&tiff_packet, &tiff_with_packet};
    if (ext == ".png")
        return placement{&png_packet, &png_with_packet};
    if (ext == ".gif" || ext == ".giff")
        return placement{&gif_packet, &gif_with_packet};
    if (ext == ".psd")
        return placement{&psd_packet, &psd_with_packet};
    if (ext == ".mp3")
        return placement{&mp3_packet, &mp3_with_packet};
    if (ext == ".avi")
        return placement{&avi_packet, &avi_with_packet};
    return std::nullopt;
}

// Writes `bytes` over the whole of the file `path`.
written overwrite(platform::write_fs_i& fs, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<platform::write_file_i> file;
    platform::io_result r = fs.open_existing(path, file);
    if (r)
        r = file->write_at(bytes.data(), bytes.size(), 0);
    if (r)
        r = file->truncate(bytes.size());
    if (r)
        r = file->close();
    else if (file)
        (void)file->close();
    if (!r)
        return failure_of("the XMP packet could not be written", r);
    return write_notice{};
}

// The packet `old` of a file parsed, edited by `edit` and serialised:
// with the toolkit's padding (2 KiB for later edits in place), or `tight`
// in its compact form with no padding, for a file that has no room for more.
platform::result<std::string> edited_packet(const std::string& old, const std::function<bool(_Xmp*)>& edit, bool tight)
{
    using packet_text = platform::result<std::string>;
    const xmp_ptr xmp(xmp_new_empty());
    if (!xmp || (!old.empty() && !xmp_parse(xmp.get(), old.data(), old.size())))
        return packet_text::failure(EBADMSG, toolkit_error("the file's XMP packet is not valid XMP"));
    const moved_dates dates(old, xmp.get());
    if (!edit(xmp.get()))
        return packet_text::failure(EINVAL, "the XMP could not be edited");
    dates.restore(xmp.get());
    std::string text;
    if (!serialise(xmp.get(), tight ? XMP_SERIAL_USECOMPACTFORMAT : 0, text, tight ? 1 : 0))
        return packet_text::failure(EINVAL, toolkit_error("the XMP packet could not be serialised"));
    dates.put_back_names(text, /*keep_length=*/false);
    return text;
}

// Writes the edited packet into the file `path` of a type placement_of
// knows, every other byte kept; none for another type (the toolkit writes
// it). Fails, the file unchanged, when its blocks do not walk cleanly or
// cannot take the packet (a JPEG's packet past one segment). A JPEG's IPTC
// and EXIF values that `legacy` names change with the packet.
std::optional<written> put_in_place(platform::write_fs_i& fs, const std::string& path,
                                    const std::function<bool(_Xmp*)>& edit, const legacy_edit* legacy)
{
    const auto place = placement_of(te::file_path(path));
    if (!place)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!read_whole(path, bytes))
        return refused(EIO, "the file cannot be read for an XMP update");
    const auto packet = place->packet(bytes);
    if (!packet)
        return refused(EBADMSG, "the file's structure is not one whose XMP can be replaced safely");
    platform::result<std::string> text = edited_packet(*packet, edit, /*tight=*/false);
    if (!text)
        return written::failure(text);
    auto placed = place->with_packet(bytes, *text);
    if (!placed) {
        // A JPEG's packet has one segment: without padding it may fit.
        text = edited_packet(*packet, edit, /*tight=*/true);
        if (!text)
            return written::failure(text);
        placed = place->with_packet(bytes, *text);
    }
    if (!placed)
        return refused(ENOSPC, "the file has no room for the XMP packet");
    if (place->packet(*placed) != *text)
        return refused(EIO, "the file with its new XMP packet does not read back; the file was kept as it was");
    // The IPTC and EXIF values readers take along with the packet's; a
    // JPEG whose blocks cannot be changed keeps them as they are.
    if (is_jpeg(te::file_path(path)) && legacy != nullptr) {
        if (auto in_line = jpeg_with_legacy(*placed, *legacy))
            placed = std::move(in_line);
    }
    return overwrite(fs, path, *placed);
}

// The packet of the file `file` (opened by the toolkit) to edit, into
// `xmp`: the packet as stored, not with the titles, dates and digests the
// toolkit would add to it from the file's own tags (ASF, Windows Media,
// Flash video). False when that does not parse.
bool packet_to_edit(_XmpFile* file, xmp_ptr& xmp)
{
    xmp.reset(xmp_new_empty());
    const xmp_string raw(xmp_string_new());
    XmpPacketInfo info{};
    if (!xmp || !raw)
        return false;
    return !xmp_files_get_xmp_xmpstring(file, raw.get(), &info) || xmp_string_len(raw.get()) == 0
           || xmp_parse(xmp.get(), xmp_string_cstr(raw.get()), xmp_string_len(raw.get()));
}

// True when the toolkit opens the written file `path` again and finds a
// packet in it: a copy it damaged is never put in place of the file.
bool reads_back(const std::string& path)
{
    const xmp_file file(xmp_files_new());
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_READ | XMP_OPEN_USESMARTHANDLER);
    if (!file || !xmp_files_open(file.get(), path.c_str(), options))
        return false;
    const xmp_ptr xmp(xmp_new_empty());
    const bool read = xmp && xmp_files_get_xmp(file.get(), xmp.get());
    (void)xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
    return read;
}

// Lets Exempi put the edited packet into the file `path`.
written put_with_exempi(const std::string& path, const std::function<bool(_Xmp*)>& edit)
{
    const xmp_file file(xmp_files_new());
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_FORUPDATE | XMP_OPEN_USESMARTHANDLER);
    if (!file || !xmp_files_open(file.get(), path.c_str(), options))
        return refused(EIO, toolkit_error("the file cannot be opened for an XMP update"));
    xmp_ptr xmp;
    std::optional<written> failed;
    if (!packet_to_edit(file.get(), xmp))
        failed = refused(EBADMSG, toolkit_error("the file's XMP packet is not valid XMP"));
    else if (!edit(xmp.get()))
        failed = refused(EINVAL, "the XMP could not be edited");
    else if (!xmp_files_can_put_xmp(file.get(), xmp.get()))
        failed = refused(ENOSPC, toolkit_error("the file has no room for the XMP packet"));
    if (failed) {
        (void)xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
        return *failed;
    }
    const bool put = xmp_files_put_xmp(file.get(), xmp.get());
    if (!xmp_files_close(file.get(), XMP_CLOSE_NOOPTION) || !put)
        return refused(EIO, toolkit_error("the XMP packet could not be written"));
    if (!reads_back(path))
        return refused(EIO, "the XMP toolkit left a file that no longer reads; the file was kept as it was");
    return write_notice{};
}


// The finished private copy `temp` takes the original's attributes again
// (Exempi may have replaced it), gets the EXIF rating, and replaces `target`.
written put_copy_in_place(platform::write_fs_i& fs, const std::string& temp, const std::string& target,
                          const exif_patch& patch)
{
    std::vector<std::uint8_t> exif;
    std::uint64_t exif_offset = 0;
    std::unique_ptr<platform::write_file_i> file;
    platform::io_result r;
    if (patch && !patched_exif(temp, patch, exif, exif_offset))
        r = {EIO};
    if (r)
        r = fs.open_existing(temp, file);
    if (r)
        r = file->take_attributes_of(target, /*with_times=*/false);
    if (r && !exif.empty())
        r = file->write_at(exif.data(), exif.size(), exif_offset);
    if (r)
        r = file->close();
    if (!r) {
        if (file)
            (void)file->close();
        (void)fs.unlink(temp);
        return failure_of("the edited copy could not be finished", r);
    }
    if (const platform::io_result c = platform::commit_file(fs, temp, target); !c)
        return failure_of("the edited copy could not replace the file", c);
    return write_notice{};
}

// The embedded write: private copy, Exempi, EXIF rating, rename.
written update_embedded(const te::file_path& path, const std::function<bool(_Xmp*)>& edit, const exif_patch& patch,
                        platform::write_fs_i& fs, const legacy_edit* legacy = nullptr)
{
    const std::string original = platform::write_target(path.str());
    const std::string name = std::string(path.name().c_str());
    const auto dot = name.rfind('.');
    // Exempi picks its handler by the extension, so the copy keeps it.
    const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    if (!platform::check_replaceable(original))
        return refused(EACCES, "the file " + original + " is read-only");
    std::string temp;
    if (const platform::io_result r = platform::copy_beside(fs, original, suffix, temp); !r)
        return failure_of("the file could not be copied for the update", r);
    std::optional<written> put = put_in_place(fs, temp, edit, legacy);
    if (!put)
        put = put_with_exempi(temp, edit);
    if (!*put) {
        (void)fs.unlink(temp);
        return *put;
    }
    return put_copy_in_place(fs, temp, original, patch);
}

// The sidecar's present packet into `xmp`: empty for a missing or empty
// file; a failure with the reason when it exists but cannot be read (EIO),
// is too large (EFBIG) or cannot be parsed (EBADMSG).
platform::result<void> load_sidecar(const std::string& path, _Xmp* xmp)
{
    using loaded = platform::result<void>;
    const te::file_source file(path);
    if (!file.is_open()) {
        if (!platform::file_exists(path))
            return loaded::success();
        return loaded::failure(EIO, "the sidecar " + path + " cannot be read");
    }
    if (file.size() == 0)
        return loaded::success();
    if (file.size() > max_sidecar_size)
        return loaded::failure(EFBIG, "the sidecar " + path + " is too large to be an XMP sidecar");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    if (!file.read(0, bytes))
        return loaded::failure(EIO, "the sidecar " + path + " cannot be read");
    if (!xmp_parse(xmp, reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        return loaded::failure(EBADMSG, "the sidecar " + path + " is not valid XMP");
    return loaded::success();
}

// Writes `edits` into the sidecar file `sidecar` itself.
written write_sidecar(const std::string& sidecar, const metadata_edits& edits, const write_options& options,
                      platform::write_fs_i& fs)
{
    if (!platform::check_replaceable(platform::write_target(sidecar)))
        return refused(EACCES, "the sidecar " + sidecar + " is read-only");
    const xmp_ptr xmp(xmp_new_empty());
    if (!xmp)
        return refused(ENOMEM, toolkit_error("no XMP object"));
    if (const platform::result<void> loaded = load_sidecar(sidecar, xmp.get()); !loaded)
        return written::failure(loaded);
    apply_edits(xmp.get(), edits, options);
    std::string text;
    if (!serialise(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, text))
        return refused(EINVAL, toolkit_error("the sidecar packet could not be serialised"));
    if (const platform::io_result r = platform::write_whole_file(fs, sidecar, text.data(), text.size()); !r)
        return failure_of("the sidecar could not be written", r);
    return write_notice{};
}

// The IPTC datasets the metadata reader takes (iptc_reader.cpp) that an
// edit of `edits` sets or clears, and the EXIF description and position.
legacy_edit legacy_edit_of(const metadata_edits& edits)
{
    legacy_edit legacy;
    const auto text_change = [&](std::uint8_t dataset, std::string value) {
        legacy.iptc.push_back({dataset, [value = std::move(value)](const std::vector<std::string>&) {
                                   return value.empty() ? std::vector<std::string>() : std::vector<std::string>{value};
                               }});
    };
    for (const auto& [key, dataset] : {std::pair{prop::title, 5}, std::pair{prop::artist, 80},
                                       std::pair{prop::copyright, 116}, std::pair{prop::description, 120}}) {
        if (!edits.values.is_null(key))
            text_change(static_cast<std::uint8_t>(dataset), edits.values.text(key, false));
        else if (!edits.removed.is_null(key))
            text_change(static_cast<std::uint8_t>(dataset), {});
    }
    if (!edits.values.is_null(prop::description))
        legacy.description = edits.values.text(prop::description, false);
    else if (!edits.removed.is_null(prop::description))
        legacy.description = std::string();
    if (has_place(edits)) {
        text_change(90, str::is_empty(edits.city) ? std::string() : std::string(edits.city.c_str()));
        text_change(95, str::is_empty(edits.state) ? std::string() : std::string(edits.state.c_str()));
        text_change(101, str::is_empty(edits.country) ? std::string() : std::string(edits.country.c_str()));
    }
    if (has_coordinates(edits)) {
        const auto position = exif_position_of(edits);
        std::copy(std::begin(position.latitude), std::end(position.latitude), legacy.latitude);
        std::copy(std::begin(position.longitude), std::end(position.longitude), legacy.longitude);
        legacy.south = position.south;
        legacy.west = position.west;
    }
    return legacy;
}

// The IPTC keywords `old` (in file order) made the list `tags`: the old
// ones that stay, in their order, then the new ones in the list's order.
// Keywords compare as tags do, without regard to case.
std::vector<std::string> keywords_in_their_order(const std::vector<std::string>& old, const std::vector<std::string>& tags)
{
    const auto in = [](const std::vector<std::string>& list, const std::string& tag) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& t) { return str::icmp(t.c_str(), tag.c_str()) == 0; });
    };
    std::vector<std::string> kept;
    for (const std::string& keyword : old)
        if (in(tags, keyword) && !in(kept, keyword))
            kept.push_back(keyword);
    for (const std::string& tag : tags)
        if (!in(kept, tag))
            kept.push_back(tag);
    return kept;
}

// True when `path` is an MP3 whose ID3v2 tag is of version 2.2: its
// frames have no place for a packet, and rewriting them as a later version
// would change what other programs read of them, so its XMP goes into
// the sidecar.
bool has_id3v22_tag(const te::file_path& path)
{
    if (lower_extension(path) != ".mp3")
        return false;
    const te::file_source file(path.str());
    std::uint8_t head[4] = {};
    return file.is_open() && file.read(0, head) && std::memcmp(head, "ID3\x02", 4) == 0;
}

// The write of update() once its edits are checked.
written write_checked(const te::file_path& path, const metadata_edits& edits, const write_options& options,
                      platform::write_fs_i& fs)
{
    if (!te::file_type::find(path.str().c_str()).can_embed_xmp() || has_id3v22_tag(path))
        return write_sidecar(sidecar_of(path).str(), edits, options, fs);
    const int stars = is_jpeg(path) && touches_rating(edits) ? std::clamp(edits.values.get_int(prop::rating, 0), 0, 5) : -1;
    // A JPEG's EXIF position is coordinates the file holds; replaced, it
    // takes the new position too, as readers take EXIF over XMP.
    const bool exif_gps = has_coordinates(edits) && exif_has_gps(path);
    const bool gps = exif_gps && options.overwrite_gps;
    // The EXIF dates of a JPEG, TIFF or DNG move with the packet's, or
    // every reader that takes EXIF first would still show the old date.
    const std::string exif_date = is_jpeg(path) || is_tiff(path)
                                      ? exif_date_text(asked_date(edits.values, prop::created))
                                      : std::string();
    exif_patch patch;
    if (stars >= 0 || gps || !exif_date.empty())
        patch = [stars, gps, position = exif_position_of(edits), exif_date](std::span<std::uint8_t> block) {
            return (stars >= 0 ? prop::exif::patch_rating(block, stars) : 0)
                   + (gps ? prop::exif::patch_gps(block, position) : 0)
                   + (exif_date.empty() ? 0 : prop::exif::patch_dates(block, exif_date));
        };
    legacy_edit legacy = legacy_edit_of(edits);
    const bool jpeg = is_jpeg(path);
    // The tags the program shows are those of the packet and of the IPTC
    // keywords together: the edited list goes into both, so that readers
    // that take one of them (the packet first) show the same list.
    const bool tags = jpeg && touches_tags(edits);
    const te::tag_list held = tags ? iptc_keywords(path) : te::tag_list();
    auto written_tags = std::make_shared<std::vector<std::string>>();
    if (tags)
        legacy.iptc.push_back({25, [written_tags](const std::vector<std::string>& old) {
                                   return keywords_in_their_order(old, *written_tags);
                               }});
    return update_embedded(path, [&](_Xmp* xmp) {
        // Without a position in the EXIF, one goes there when the packet takes it.
        const bool packet_gps = has_property(xmp, NS_EXIF, "GPSLatitude") && has_property(xmp, NS_EXIF, "GPSLongitude");
        legacy.add_gps = jpeg && has_coordinates(edits) && !exif_gps && (options.overwrite_gps || !packet_gps);
        apply_edits(xmp, edits, options, exif_gps, held);
        written_tags->clear();
        for (str::cached tag : subject_of(xmp))
            written_tags->emplace_back(tag.c_str());
        return true;
    }, patch, fs, jpeg ? &legacy : nullptr);
}

}  // namespace

bool initialise()
{
    static const bool ready = [] {
        if (!xmp_init())
            return false;
        const xmp_string prefix(xmp_string_new());
        return xmp_register_namespace(ns_microsoft_photo, "MicrosoftPhoto", prefix.get())
               && moved_dates::register_stand_ins();
    }();
    return ready;
}

void terminate()
{
    static bool terminated = false;
    if (terminated || !initialise())
        return;
    terminated = true;
    xmp_terminate();
}

// Starts the toolkit and checks `edits`, then hands the checked edits to
// `write`; the check's notice goes with a successful result.
template <typename Write>
written checked_write(const metadata_edits& edits, Write write)
{
    if (!initialise())
        return refused(EIO, "the XMP toolkit could not be started");
    metadata_edits checked = edits;
    const te::edit_check check = te::check_edits(checked);
    if (!check.ok)
        return refused(EINVAL, check.error);
    written result = write(checked);
    if (result)
        result->notice = check.notice;
    return result;
}

std::string reason_of(const platform::result<write_notice>& failed)
{
    const std::string text = failed.text();
    const std::string cause = failed.error().text();
    const std::string tail = ": " + cause;
    const bool from_system =
        text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    return from_system ? cause : text;
}

platform::result<write_notice> update(const te::file_path& path, const metadata_edits& edits,
                                      const write_options& options, platform::write_fs_i& fs)
{
    return checked_write(edits, [&](const metadata_edits& checked) { return write_checked(path, checked, options, fs); });
}

bool update(std::string& packet, const metadata_edits& edits, const write_options& options, std::size_t exact_size)
{
    if (!initialise())
        return false;
    const xmp_ptr xmp(xmp_new_empty());
    if (!xmp || (!packet.empty() && !xmp_parse(xmp.get(), packet.data(), packet.size())))
        return false;
    const moved_dates dates(packet, xmp.get());
    apply_edits(xmp.get(), edits, options);
    dates.restore(xmp.get());
    std::string text;
    const bool exact = exact_size > 0 && exact_size <= 0xFFFFFFFFu
                       && serialise(xmp.get(), XMP_SERIAL_EXACTPACKETLENGTH, text, static_cast<std::uint32_t>(exact_size));
    if (!exact && !serialise(xmp.get(), 0, text))
        return false;
    dates.put_back_names(text, /*keep_length=*/exact);
    packet = std::move(text);
    return true;
}

namespace {

// The properties that describe a file's pixels rather than its photo.
constexpr std::pair<const char*, const char*> pixel_properties[] = {
    {NS_TIFF, "Orientation"},         {NS_TIFF, "ImageWidth"},          {NS_TIFF, "ImageLength"},
    {NS_EXIF, "PixelXDimension"},     {NS_EXIF, "PixelYDimension"},
};

// Parses the XMP packet that the camera raw file `path` stores (found as a
// photo's is, in its TIFF directories) into `xmp`. False when the file
// cannot be read or has no packet that parses.
bool read_raw_packet(const te::file_path& path, _Xmp* xmp)
{
    std::vector<std::uint8_t> bytes;
    if (!read_whole(path.str(), bytes))
        return false;
    const photo_scanner scan(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    const auto& block = scan.xmp;
    if (block.empty() || block.offset > bytes.size() || block.size > bytes.size() - block.offset)
        return false;
    return xmp_parse(xmp, reinterpret_cast<const char*>(bytes.data() + block.offset), block.size);
}

// Reads the XMP of the file `path` into `xmp`, with what the toolkit folds
// in from the file's EXIF and IPTC. False when the file cannot be opened or
// has no XMP to give.
bool read_file_xmp(const te::file_path& path, _Xmp* xmp)
{
    const xmp_file file(xmp_files_new());
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_READ | XMP_OPEN_USESMARTHANDLER);
    if (!file || !xmp_files_open(file.get(), path.str().c_str(), options))
        return false;
    const bool read = xmp_files_get_xmp(file.get(), xmp);
    (void)xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
    return read;
}

// Parses the packet the JPEG or TIFF `path` stores into `xmp`, nothing
// folded in (the toolkit folds the EXIF in even when asked for the packet
// alone). False for a file of another type or one whose packet cannot be
// read or parsed.
bool read_own_packet(const te::file_path& path, _Xmp* xmp)
{
    const bool jpeg = is_jpeg(path);
    if (!jpeg && !is_tiff(path))
        return false;
    std::vector<std::uint8_t> bytes;
    if (!read_whole(path.str(), bytes))
        return false;
    const auto packet = jpeg ? jpeg_packet(bytes) : tiff_packet(bytes);
    return packet && (packet->empty() || xmp_parse(xmp, packet->data(), packet->size()));
}

// True when the JPEG `path` holds an EXIF block of its own.
bool carries_exif(const te::file_path& path)
{
    if (!is_jpeg(path))
        return false;
    const te::file_source file(path.str());
    return file.is_open() && !photo_scanner(file).exif.empty();
}

// Removes from `merged` the EXIF and TIFF properties `own` lacks and puts
// back the plain values `own` has. The toolkit folds a file's EXIF into
// what it reads, GPS coordinates as minutes with a few decimals (50.08805
// becomes 50.088); a copy that carries the EXIF itself must not carry that
// rounded copy in its XMP, which readers take over the exact EXIF values.
void keep_only_own_exif(_Xmp* merged, _Xmp* own)
{
    for (const char* schema : {NS_EXIF, NS_TIFF}) {
        std::vector<std::string> names;
        const std::unique_ptr<_XmpIterator, xmp_deleter> it(
            xmp_iterator_new(merged, schema, nullptr, XMP_ITER_JUSTCHILDREN));
        const xmp_string name(xmp_string_new());
        while (it && name && xmp_iterator_next(it.get(), nullptr, name.get(), nullptr, nullptr))
            if (*xmp_string_cstr(name.get()) != '\0')
                names.emplace_back(xmp_string_cstr(name.get()));
        for (const std::string& path : names) {
            const xmp_string value(xmp_string_new());
            std::uint32_t options = 0;
            const bool kept = value && xmp_get_property(own, schema, path.c_str(), value.get(), &options);
            if (kept && !XMP_IS_PROP_SIMPLE(options))
                continue;  // arrays and structures stay as read
            (void)xmp_delete_property(merged, schema, path.c_str());
            if (kept)
                (void)xmp_set_property(merged, schema, path.c_str(), xmp_string_cstr(value.get()), 0);
        }
    }
}

}  // namespace

platform::result<write_notice> copy_over_xmp(const te::file_path& from, const te::file_path& to,
                                             platform::write_fs_i& fs)
{
    if (!initialise())
        return refused(EIO, "the XMP toolkit could not be started");
    const xmp_ptr source(xmp_new_empty());
    const std::string sidecar = sidecar_of(from).str();
    if (platform::file_exists(sidecar)) {
        if (const platform::result<void> loaded = load_sidecar(sidecar, source.get()); !loaded)
            return written::failure(loaded);
    } else if (te::file_type::find(from.name().c_str()).is_raw()) {
        // The toolkit has no handler for camera raw files: their packet is
        // read where it lies in their TIFF directories.
        if (!read_raw_packet(from, source.get()))
            return refused(ENODATA, "the source has no XMP");
    } else {
        if (!read_file_xmp(from, source.get()))
            return refused(ENODATA, toolkit_error("the source has no XMP"));
        // Without the source's own packet, what the toolkit read is all there is.
        if (const xmp_ptr own(xmp_new_empty()); own && carries_exif(to) && read_own_packet(from, own.get()))
            keep_only_own_exif(source.get(), own.get());
    }
    // The copy holds other pixels (turned, cropped, resized): the source's
    // orientation and pixel size would contradict them, and the toolkit
    // would write them back into the copy's EXIF.
    for (const auto& [schema, name] : pixel_properties)
        (void)xmp_delete_property(source.get(), schema, name);
    std::string packet;
    if (!serialise(source.get(), 0, packet))
        return refused(EINVAL, toolkit_error("the source XMP could not be serialised"));
    return update_embedded(to, [&](_Xmp* xmp) { return xmp_parse(xmp, packet.data(), packet.size()); }, {}, fs);
}

platform::result<write_notice> update_sidecar(const te::file_path& sidecar, const metadata_edits& edits,
                                              const write_options& options, platform::write_fs_i& fs)
{
    return checked_write(edits, [&](const metadata_edits& checked) {
        return write_sidecar(sidecar.str(), checked, options, fs);
    });
}

std::vector<te::file_path> sidecars_beside(const te::file_path& path)
{
    const std::string name = path.name().c_str();
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::vector<te::file_path> found;
    for (const std::string& candidate : {stem + ".xmp", stem + ".XMP", name + ".xmp", name + ".XMP"}) {
        const te::file_path sidecar(path.folder(), candidate);
        if (candidate == name || std::find(found.begin(), found.end(), sidecar) != found.end())
            continue;
        if (platform::file_exists(sidecar.str()))
            found.push_back(sidecar);
    }
    return found;
}

te::file_path sidecar_of(const te::file_path& path)
{
    return te::file_path(path.folder(), std::string(path.name().c_str()), "xmp");
}

std::string date_text(te::date_t date)
{
    const auto civil = date.to_civil();
    if (!civil)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", civil->year, civil->month, civil->day,
                  civil->hour, civil->minute, civil->second);
    return text;
}

std::array<unsigned long, 3> to_dms(double degrees)
{
    const long long t = std::llabs(static_cast<long long>(te::round(degrees * 3600)));
    const auto total = static_cast<unsigned long>(t);
    return {total / 3600, (total / 60) % 60, total % 60};
}

}  // namespace prop::xmp_io
