/*
 * Fills a grid item from a folder listing or a cloud record, describes it for display, judges
 * whether its thumbnail is out of date, and renames it on disk together with its sidecars. The
 * assign functions set the name before they derive the kind from it, and the kind then steers the
 * details shown, the thumbnail test and how the item opens. Changes to the listing data, the
 * properties or the name end in touch_group. A rename works out every move first, carries them out
 * as one group, and changes the item only once that has succeeded.
 */
#include "catalogue/file_item.h"

#include "catalogue/browse_actions.h"
#include "catalogue/cloud_item_info.h"
#include "catalogue/file_moves.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "foundation/text_format.h"
#include "metadata/picture_size.h"
#include "metadata/property_format.h"
#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace te {

// Times are raised to 0 before the cast to unsigned, which would otherwise turn -1 into the
// largest 64-bit value, a date in the far future.
listed_file listing_of(const file_path& path, const platform::file_info& info)
{
    return {path, info.attributes, info.size, date_t(static_cast<std::uint64_t>(std::max<std::int64_t>(info.created, 0))),
            date_t(static_cast<std::uint64_t>(std::max<std::int64_t>(info.modified, 0)))};
}

namespace {

// The sidecar properties, in the order in which they are listed and moved.
const prop::key* const* sidecar_keys()
{
    // The closing nullptr ends the loops over this list, which carry no count.
    static const prop::key* const keys[] = {prop::subtitles, prop::xmp, prop::thumbnail, nullptr};
    return keys;
}

// Appends `part` to `details` after a blank unless it is empty; never runs
// past the buffer.
void append_part(char (&details)[128], const char* part)
{
    if (str::is_empty(part))
        return;
    // `details` must already hold terminated text, so `used` is at most 127 and at least one byte
    // is left for the terminator. A part that does not fit is cut short. "1920x1080" and then
    // "h264" give "1920x1080 h264".
    const std::size_t used = std::strlen(details);
    std::snprintf(details + used, sizeof details - used, "%s%s", used ? " " : "", part);
}

void video_details(const prop::set& p, char (&details)[128])
{
    if (!p.is_null(prop::dimensions)) {
        const auto [width, height] = prop::picture_size(p);
        append_part(details, str::format("%lldx%lld", static_cast<long long>(width), static_cast<long long>(height)).c_str());
    }
    if (!p.is_null(prop::duration)) {
        char text[32];
        append_part(details, str::format_duration(p.get_int(prop::duration, 0), text));
    }
    append_part(details, p.get_text(prop::video_codec, nullptr));
    append_part(details, p.get_text(prop::audio_codec, nullptr));
}

void audio_details(const prop::set& p, char (&details)[128])
{
    // Without a codec nothing is shown, even when the sample rate is known.
    if (p.is_null(prop::audio_codec))
        return;
    char rate[64];
    append_part(details, p.get_text(prop::audio_codec, ""));
    append_part(details, prop::format_sample_rate(p.get_int(prop::sample_rate, 0), rate, sizeof rate, false));
}

// The size as the photo is seen, as its thumbnail shows it: width and
// height exchanged for the sideways orientations (5..8).
void photo_details(const prop::set& p, char (&details)[128])
{
    if (p.is_null(prop::format))
        return;
    auto [width, height] = prop::picture_size(p);
    // A missing orientation reads as 1, which exchanges nothing. A 4000x3000 picture with
    // orientation 6 is shown as 3000x4000.
    const std::int32_t orientation = p.get_int(prop::orientation, 1);
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    // The size, a blank and the format ("2048x1536 JPEG"), parted as a
    // video's details are.
    std::snprintf(details, sizeof details, "%lldx%lld %s", static_cast<long long>(width), static_cast<long long>(height),
                  p.get_text(prop::format, ""));
}

// The name a sidecar gets when its file `old_name` (base `old_stem`) is
// renamed to `new_name` (base `new_stem`): a sidecar named after the whole
// file name ("IMG_1.CR2.xmp") keeps that form, one named after the base
// name ("IMG_1.xmp") keeps that one, any other takes the new base name with
// its own extension. Prefixes compare without regard to case, as sidecars
// pair.
std::string sidecar_target(std::string_view sidecar, std::string_view old_name, std::string_view old_stem,
                           std::string_view new_name, std::string_view new_stem)
{
    // The dot after the prefix is required so that "IMG_10.xmp" is not taken for a sidecar of
    // "IMG_1".
    const auto named_after = [&](std::string_view prefix) {
        return sidecar.size() > prefix.size() && sidecar[prefix.size()] == '.'
            && str::icmp_range(str::text_range(sidecar.substr(0, prefix.size())), str::text_range(prefix)) == 0;
    };
    // The whole name is tried first, since "img_1.cr2.xmp" also fits the base "IMG_1". Matched
    // here, a rename to "Trip.CR2" gives "Trip.CR2.xmp"; matched by the base it would give
    // "Trip.cr2.xmp".
    if (named_after(old_name))
        return std::string(new_name).append(sidecar.substr(old_name.size()));
    if (named_after(old_stem))
        return std::string(new_stem).append(sidecar.substr(old_stem.size()));
    // Only the last extension survives: "cover.art.jpg" becomes "Trip.jpg", and a sidecar without
    // a dot becomes plain "Trip".
    const auto dot = sidecar.rfind('.');
    return std::string(new_stem).append(dot == std::string_view::npos ? std::string_view() : sidecar.substr(dot));
}

}  // namespace

file_item::file_item(const listed_file& file) : drawable_item(/*folder=*/false)
{
    sort_random = item_random();
    assign_listed_file(file);
}

file_item::file_item(const cloud_item_info& info) : drawable_item(/*folder=*/false)
{
    sort_random = item_random();
    // assign_cloud_item leaves the folder alone, so the account key is set here; path() and
    // containing_query() build on it.
    folder = folder_path(info.account_id);
    assign_cloud_item(info);
}

file_item::~file_item() = default;

file_path file_item::path() const
{
    return file_path(folder, origin == origin_cloud_listing ? cloud_id.range().view() : name.range().view());
}

void file_item::assign_listed_file(const listed_file& file)
{
    // Invalid attributes are not searched for placeholder bits, so such a file counts as local.
    const bool valid = file.attributes != platform::invalid_file_attributes;
    origin = valid && (file.attributes & cloud_placeholder_attributes) ? origin_cloud_placeholder : origin_local;
    read_only = (file.attributes & platform::attribute_read_only) != 0;
    folder = file.path.folder();
    name = file.path.name();
    kind = file_type::find(name).kind;
    // Only these two properties are overwritten; the others stay as they were, so a newer listing
    // record does not discard metadata already held.
    properties.set_date(prop::modified, file.modified);
    properties.set_u64_as_real(prop::size, file.size);
    size = file.size;
    modified = file.modified.value();
    created = file.created.value();
    touch_group();
}

void file_item::assign_cloud_item(const cloud_item_info& info)
{
    origin = origin_cloud_listing;
    // The properties go in first because the name and the times below are read from them. Without
    // a FileName the name is empty, and without a Created date both times are the zero date.
    properties = info.properties;
    name = str::string_pool::instance().intern(str::text_range(properties.get_text(prop::file_name, "")));
    kind = file_type::find(name).kind;
    cloud_id = str::string_pool::instance().intern(str::text_range(info.id));
    modified = created = properties.get_date(prop::created, date_t()).value();
    touch_group();
}

// The name, size and time fields are not taken from the replacement, even where it holds such
// properties; a caller who needs them to agree must set them as well.
void file_item::set_properties(const prop::set& replacement)
{
    properties = replacement;
    kind = file_type::find(name).kind;
    touch_group();
}

void file_item::set_thumbnail(const pix::image& picture, std::uint64_t stamp)
{
    thumbnail = picture;
    ++thumbnail_serial;
    view_pending = false;
    thumbnail_fade.target = picture.is_complete() ? 255 : 0;
    // thumbnail_outdated compares this stamp with `modified`, so a picture made from an earlier
    // version of the file is shown but still counts as outdated.
    thumbnail_stamp = stamp;
}

bool file_item::needs_thumbnail() const
{
    return !thumbnail_blocked() && thumbnail_outdated();
}

bool file_item::thumbnail_blocked() const
{
    return thumbnail_loading || thumbnail_failed || thumbnail_pending;
}

bool file_item::thumbnail_outdated() const
{
    if (kind != file_kind::photo && kind != file_kind::video && kind != file_kind::audio)
        return false;
    if (!thumbnail.is_complete() || thumbnail_stamp != modified)
        return true;
    // The stamp alone is not enough: a complete thumbnail with the right stamp is still outdated
    // if its load date is missing or earlier than the last write. Equal seconds count as current.
    const date_t loaded = properties.get_date(prop::last_thumbnail_load, date_t());
    return loaded == date_t() || loaded.to_seconds_since_2000() < date_t(modified).to_seconds_since_2000();
}

int file_item::sidecar_count() const
{
    int count = 0;
    for (const prop::key* const* k = sidecar_keys(); *k; ++k)
        count += properties.is_null(*k) ? 0 : 1;
    return count;
}

void file_item::display_info(item_info& out) const
{
    out.icon = item_icon::file;
    // A cloud listing item's folder is an account key, not a place to show, so its location stays
    // blank.
    out.location = origin == origin_cloud_listing ? "" : folder.c_str();
    out.origin = origin;
    // Shortcuts show their name, extension included, and return early; the remaining fields of
    // `out` keep what the caller put there.
    if (str::iends_with(name, ".lnk")) {
        out.title = name;
        return;
    }
    out.size = size;
    out.modified = modified;
    out.title = properties.is_null(prop::title) ? name.c_str() : properties.get_text(prop::title, name);
    out.track = properties.get_int(prop::track, 0);
    out.disk = properties.get_int(prop::disk, 0);
    out.duration = properties.get_int(prop::duration, 0);
    out.created = properties.get_date(prop::created, date_t());
    out.rating = properties.get_int(prop::rating, 0);
    out.flag = flag;
    out.duplicates = duplicates;
    out.sidecars = sidecar_count();
    // The video and audio helpers append to out.details, so it must arrive as empty text, while
    // the photo helper writes over it. Other kinds keep the plain file icon set at the top.
    switch (kind) {
    case file_kind::video:
        out.icon = item_icon::video;
        video_details(properties, out.details);
        return;
    case file_kind::audio:
        out.icon = item_icon::audio;
        audio_details(properties, out.details);
        return;
    case file_kind::photo:
        out.icon = item_icon::photo;
        photo_details(properties, out.details);
        return;
    default:
        return;
    }
}

platform::result<void> file_item::rename(std::string_view new_name, platform::write_fs_i& fs)
{
    if (origin == origin_cloud_listing)
        return platform::result<void>::failure(EPERM, "Cloud items cannot be renamed.");
    // The typed text is checked alone here and again below with the extension added, as that full
    // name is the one the file gets.
    if (platform::result<void> valid = check_new_name(new_name); !valid)
        return valid;
    // These views refer to the text of the current name and serve until the sidecar targets are
    // made, so `name` is replaced only after that.
    const std::string_view old_name = name.range().view();
    const std::size_t dot = find_extension(old_name);
    const std::string_view old_stem = old_name.substr(0, dot);
    // The old extension is always kept: "IMG_1.CR2" with "Trip" becomes "Trip.CR2", and typing
    // "Trip.jpg" gives "Trip.jpg.CR2".
    std::string renamed(new_name);
    if (dot != std::string_view::npos)
        renamed.append(old_name.substr(dot));
    if (platform::result<void> valid = check_new_name(renamed); !valid)
        return valid;
    // The comparison is exact, so a change of case alone still goes on to the move.
    if (renamed == old_name)
        return platform::result<void>::success();

    std::vector<file_move> moves{{path().str(), file_path(folder, renamed).str()}};
    std::vector<std::pair<const prop::key*, std::string>> new_sidecars;
    for (const prop::key* const* k = sidecar_keys(); *k; ++k) {
        if (properties.is_null(*k))
            continue;
        const std::string_view sidecar = properties.get_text(*k, "");
        const std::string target = sidecar_target(sidecar, old_name, old_stem, renamed, new_name);
        const std::string from = file_path(folder, sidecar).str();
        // Two properties may name the same sidecar, and a second move of it would find nothing at
        // the old path, so each source is listed once. A sidecar that is not on disk is not moved
        // either, but its property still takes the new name.
        bool listed = false;
        for (const file_move& m : moves)
            listed = listed || m.from == from;
        if (!listed && platform::file_exists(from))
            moves.push_back({from, file_path(folder, target).str()});
        new_sidecars.emplace_back(*k, target);
    }
    // On failure the item returns with its old name and sidecar properties, since nothing in it
    // has been changed yet.
    if (platform::result<void> moved = move_together(moves, fs); !moved)
        return moved;
    // The kind needs no new lookup, because the extension is unchanged.
    name = str::string_pool::instance().intern(str::text_range(renamed));
    for (const auto& [k, target] : new_sidecars)
        properties.set_string(k, target);
    touch_group();
    return platform::result<void>::success();
}

std::string file_item::base_name() const
{
    return path().without_extension().name().c_str();
}

void file_item::add_to(item_set& set) const
{
    // shared_from_this() throws std::bad_weak_ptr unless a shared_ptr owns the item. In a const
    // method it yields a pointer to const, hence the cast for the set.
    set.files.push_back(std::const_pointer_cast<file_item>(shared_from_this()));
}

void file_item::open(browse_actions_i& actions)
{
    if (kind == file_kind::photo || kind == file_kind::video || kind == file_kind::audio) {
        actions.show_media();
        return;
    }
    actions.open_with_desktop(path());
}

search_t file_item::containing_query() const
{
    search_t query;
    // The query selects the whole containing folder, or the account for a cloud listing item, and
    // not this file alone.
    query.selectors.push_back(item_selector{folder});
    return query;
}

}  // namespace te
