// metadata/xmp_edit.cpp: the edit step of every XMP write: values, tags
// and place of a metadata edit set in or deleted from a packet.
#include "metadata/xmp_edit.h"

#include "foundation/arithmetic.h"
#include "metadata/metadata_edits.h"
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_write_support.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace prop::xmp_io {

namespace {

std::string coordinate_text(double degrees, char positive, char negative)
{
    const auto [d, m, s] = to_dms(degrees);
    char text[64];
    std::snprintf(text, sizeof text, "%lu,%lu,%lu%c", d, m, s, degrees >= 0 ? positive : negative);
    return text;
}

}  // namespace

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

namespace {

void set_or_delete(_Xmp* xmp, const char* name, str::cached text)
{
    if (str::is_empty(text))
        (void)exempi::xmp_delete_property(xmp, ns_photoshop, name);
    else
        set_text(xmp, ns_photoshop, name, text);
}

// `exif_gps`: the file's EXIF holds a position, which counts as the file's
// coordinates as much as the packet's.
void apply_place(_Xmp* xmp, const metadata_edits& edits, const write_options& options, bool exif_gps)
{
    const bool file_has_both =
        exif_gps || (has_property(xmp, ns_exif, "GPSLatitude") && has_property(xmp, ns_exif, "GPSLongitude"));
    const bool both_set = edits.latitude != 180.0 && edits.longitude != 180.0;
    if (both_set && (options.overwrite_gps || !file_has_both)) {
        set_text(xmp, ns_exif, "GPSLatitude", coordinate_text(edits.latitude, 'N', 'S').c_str());
        set_text(xmp, ns_exif, "GPSLongitude", coordinate_text(edits.longitude, 'E', 'W').c_str());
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
        {prop::copyright, ns_dc, "rights", xmp_row::localised},
        {prop::title, ns_dc, "title", xmp_row::localised},
        {prop::description, ns_dc, "description", xmp_row::localised},
        {prop::comment, ns_dynamic_media, "logComment", xmp_row::text},
        {prop::rating, ns_xap, "Rating", xmp_row::rating},
        {prop::album, ns_dynamic_media, "album", xmp_row::text},
        {prop::album_artist, ns_dynamic_media, "albumArtist", xmp_row::text},
        {prop::genre, ns_dynamic_media, "genre", xmp_row::text},
        {prop::show, ns_dynamic_media, "show", xmp_row::text},
        {prop::year, ns_xap, "CreateDate", xmp_row::display_text},
        {prop::created, ns_xap, "CreateDate", xmp_row::date},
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
    const xmp_string prefix(exempi::xmp_string_new());
    if (exempi::xmp_namespace_prefix(ns_microsoft_photo_old, prefix.get()))
        (void)exempi::xmp_delete_property(xmp, ns_microsoft_photo_old, "Rating");
}

}  // namespace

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

namespace {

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
        (void)exempi::xmp_set_property_int32(xmp, ns_xap, "Rating", stars, 0);
        (void)exempi::xmp_set_property_int32(xmp, ns_microsoft_photo, "Rating", std::min(stars * 20, 99), 0);
        delete_old_microsoft_rating(xmp);
        return;
    }
    }
}

void delete_value(_Xmp* xmp, const xmp_row& row)
{
    (void)exempi::xmp_delete_property(xmp, row.schema, row.name);
    if (row.form == xmp_row::rating) {
        (void)exempi::xmp_delete_property(xmp, ns_microsoft_photo, "Rating");
        delete_old_microsoft_rating(xmp);
    }
}

}  // namespace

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
    const xmp_string item(exempi::xmp_string_new());
    for (int i = 1; exempi::xmp_get_array_item(xmp, ns_dc, "subject", i, item.get(), nullptr); ++i)
        present.push_back(str::string_pool::instance().intern(str::text_range(exempi::xmp_string_cstr(item.get()))));
    return present;
}

namespace {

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
    (void)exempi::xmp_delete_property(xmp, ns_dc, "subject");
    for (str::cached tag : present)
        (void)exempi::xmp_append_array_item(xmp, ns_dc, "subject", XMP_PROP_ARRAY_IS_UNORDERED, tag, 0);
}

}  // namespace

// The edit step shared by every writer. Removing a key deletes its property
// (an empty value there would read as a value). An edit of the tags starts
// from the packet's and `held_tags` (see apply_tags).
void apply_edits(_Xmp* xmp, const metadata_edits& edits, const write_options& options, bool exif_gps,
                 const te::tag_list& held_tags)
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
            for (const std::string& held : {kept_name(ns_exif, name), std::string(name)})
                if (has_property(xmp, ns_exif, held.c_str())) {
                    set_text(xmp, ns_exif, held.c_str(), date_text(created).c_str());
                    break;
                }
}

bool touches_rating(const metadata_edits& edits)
{
    return !edits.values.is_null(prop::rating) || !edits.removed.is_null(prop::rating);
}

}  // namespace prop::xmp_io
