// views/edit_state.cpp: loading the editor's values and the metadata change
// they make.
#include "views/edit_state.h"

#include "foundation/text.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/tag_list.h"

#include <algorithm>

namespace te {

namespace {

// Converts between stored properties and the plain values of the editor, in both directions. load
// reads each field with a default for an absent property, and metadata_edits_from reads the same
// properties with the same defaults and records just those that differ. The two must stay in step:
// a field normalised or defaulted differently in one of them would count as changed right after
// loading. Picture changes travel apart from this, in edits, where the sliders arrive only through
// copy_colors.
std::string text_of(const prop::set& properties, const prop::key* key)
{
    return properties.get_text(key, "");
}

// An absent pair reads as {0, 0}, so "no track number" and a stored 0 of 0 look the same to the
// editor.
std::array<int, 2> pair_of(const prop::set& properties, const prop::key* key)
{
    const auto [first, second] = properties.get_pair(key, {0, 0});
    return {first, second};
}

// True when `tags` holds a tag equal (ignoring case) to `tag`.
bool holds_tag(const tag_list& tags, str::cached tag)
{
    return std::any_of(tags.begin(), tags.end(), [&](str::cached t) { return str::icmp(t.c_str(), tag.c_str()) == 0; });
}

// The tags of `from` that `other` lacks, each once.
tag_list missing_from(const tag_list& from, const tag_list& other)
{
    // Testing against out as well drops repeats within from: typed "sea Sea" gives one tag, in the
    // spelling that came first.
    tag_list out;
    for (str::cached t : from)
        if (!holds_tag(other, t) && !holds_tag(out, t))
            out.push_back(t);
    return out;
}

// Records tags as additions and removals, not as a new list. With "beach Sun" stored and "sun sea"
// typed, "sea" is added and "beach" removed; "Sun" stays as stored because case is ignored.
void record_tags(const prop::set& properties, const std::string& tags, prop::metadata_edits& out)
{
    const std::string stored = properties.text(prop::tag, /*approximate=*/false);
    // The same text that load put into the field means no edit, so nothing needs to be split or
    // compared.
    if (stored == tags)
        return;
    tag_list shown;
    for (const char* t : properties.strings_of(prop::tag))
        shown.push_back(str::string_pool::instance().intern(str::text_range(t)));
    const tag_list typed = split_tags(tags);
    add_tag_props(out, missing_from(typed, shown), missing_from(shown, typed));
}

void record_text(const prop::set& properties, const prop::key* key, const std::string& value,
                 prop::metadata_edits& out)
{
    if (text_of(properties, key) != value)
        out.values.set_string(key, value);
}

// Both sides are normalised before comparing, and the normalised text is what gets recorded. A
// description stored with CR LF therefore changes to LF line ends once its words are edited, but
// not before.
void record_lines(const prop::set& properties, const prop::key* key, const std::string& value,
                  prop::metadata_edits& out)
{
    if (lf_line_ends(text_of(properties, key)) != lf_line_ends(value))
        out.values.set_string(key, lf_line_ends(value));
}

// Absent counts as 0: leaving 0 in an empty field records nothing, while changing a stored 5 to 0
// records a 0.
void record_int(const prop::set& properties, const prop::key* key, std::int32_t value, prop::metadata_edits& out)
{
    if (properties.get_int(key, 0) != value)
        out.values.set_int(key, value);
}

void record_pair(const prop::set& properties, const prop::key* key, const std::array<int, 2>& value,
                 prop::metadata_edits& out)
{
    if (pair_of(properties, key) != value)
        out.values.set_pair(key, value[0], value[1]);
}

}  // namespace

std::string lf_line_ends(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        // Each CR gives one LF, and an LF right behind it is skipped as part of the pair:
        // "a\r\nb\rc" becomes "a\nb\nc". An LF followed by a CR is no pair and gives two.
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

pix::quadd edit_state::whole_quad(pix::sizei picture) const
{
    // EXIF counts orientations from 1 and the enum from 0, so 6 becomes 5. Values outside 1..8 are
    // treated like 1.
    const auto as_seen = static_cast<pix::orientation::Val>(shown >= 1 && shown <= 8 ? shown - 1 : 0);
    return pix::quadd::of_size(picture.cx, picture.cy).transform(as_seen);
}

void edit_state::load(const prop::set& properties, pix::sizei picture, int shown_as)
{
    // Must come before the whole_quad call at the end, which reads this member to order the
    // corners.
    shown = shown_as;
    edits = {};
    title = text_of(properties, prop::title);
    tags = properties.text(prop::tag, /*approximate=*/false);
    copyright = text_of(properties, prop::copyright);
    description = lf_line_ends(text_of(properties, prop::description));
    comment = lf_line_ends(text_of(properties, prop::comment));
    artist = text_of(properties, prop::artist);
    album = text_of(properties, prop::album);
    album_artist = text_of(properties, prop::album_artist);
    genre = text_of(properties, prop::genre);
    show = text_of(properties, prop::show);
    rating = properties.get_int(prop::rating, 0);
    year = properties.get_int(prop::year, 0);
    episode = properties.get_int(prop::episode, 0);
    season = properties.get_int(prop::season, 0);
    created = properties.get_date(prop::created, date_t());
    track = pair_of(properties, prop::track);
    disk = pair_of(properties, prop::disk);
    straighten = 0;
    reset_colors();
    // Set after edits was emptied above; the other way round, the crop would be wiped again.
    edits.quad = whole_quad(picture);
}

prop::metadata_edits edit_state::metadata_edits_from(const prop::set& properties) const
{
    prop::metadata_edits out;
    record_tags(properties, tags, out);
    record_text(properties, prop::title, title, out);
    record_text(properties, prop::copyright, copyright, out);
    record_lines(properties, prop::description, description, out);
    record_lines(properties, prop::comment, comment, out);
    record_text(properties, prop::artist, artist, out);
    record_text(properties, prop::album, album, out);
    record_text(properties, prop::album_artist, album_artist, out);
    record_text(properties, prop::genre, genre, out);
    record_text(properties, prop::show, show, out);
    record_int(properties, prop::rating, rating, out);
    record_int(properties, prop::year, year, out);
    // Falls back to the same zero date as load, so an item without a date shows no change.
    if (properties.get_date(prop::created, date_t()) != created)
        out.values.set_date(prop::created, created);
    record_int(properties, prop::episode, episode, out);
    record_int(properties, prop::season, season, out);
    record_pair(properties, prop::track, track, out);
    record_pair(properties, prop::disk, disk, out);
    return out;
}

void edit_state::copy_colors()
{
    edits.brightness = brightness;
    edits.contrast = contrast;
    edits.darks = darks;
    edits.vibrance = vibrance;
    edits.lights = lights;
    edits.midtones = midtones;
    edits.saturation = saturation;
}

// Leaves the colour values in edits alone; they follow at the next copy_colors, which
// edit_view::edits_changed calls.
void edit_state::reset_colors()
{
    vibrance = darks = midtones = lights = contrast = brightness = saturation = 0;
}

}  // namespace te
