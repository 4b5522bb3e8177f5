/*
 * Keeps running counts, byte totals, latest dates and a summed duration for a group of files, and
 * words them as a short text. Files arrive as item objects, as a path with properties, as listing
 * records or as stored rows; each route passes through count_kind for the counter of its kind and
 * then updates the totals common to all kinds. Stored rows can also be taken out again, through a
 * share that is read once and can be applied to many summaries. The folder count changes here only
 * when summaries are merged.
 */
#include "catalogue/item_summary.h"

#include "catalogue/file_item.h"
#include "metadata/file_type.h"
#include "catalogue/item_row_key.h"
#include "foundation/file_path.h"
#include "foundation/text_format.h"
#include "metadata/property_format.h"
#include "metadata/property_set.h"

#include <algorithm>
#include <limits>

namespace te {

namespace {

// The later of two dates: the current one when it is plausible and later,
// else the new one.
void merge_date(date_t& current, date_t candidate, std::uint64_t today)
{
    // An implausible current date gives way to whatever comes next, even an earlier date. A file
    // without the property passes the zero date, which cannot displace a later plausible one.
    if (!(is_plausible_day(current.day_number(), today) && current > candidate))
        current = candidate;
}

void merge_date(date_t& current, date_t candidate)
{
    // Reads the clock on every call; code that merges the same row into many summaries passes the
    // day in instead.
    merge_date(current, candidate, date_t::now().day_number());
}

int kind_of(const char* name)
{
    return static_cast<int>(file_type::find(name).kind);
}

std::string size_text(std::uint64_t bytes)
{
    char text[64];
    return prop::format_size(bytes, text, sizeof text, /*approximate=*/false);
}

const char* kind_word(file_kind kind)
{
    if (kind == file_kind::video)
        return "video";
    if (kind == file_kind::audio)
        return "audio";
    return "photo";
}

}  // namespace

void item_summary::count_kind(int kind, std::uint64_t size, bool add)
{
    const int step = add ? 1 : -1;
    // Zero minus the size wraps modulo 2^64, so adding it subtracts: 100 + (0 - 30) gives 70.
    // Nothing stops at zero, so a removal must repeat the kind and size of an earlier addition, or
    // the total wraps to a huge number.
    const std::uint64_t bytes = add ? size : std::uint64_t(0) - size;
    switch (static_cast<file_kind>(kind)) {
    case file_kind::photo:
        photos += step;
        photo_bytes += bytes;
        return;
    case file_kind::video:
        videos += step;
        video_bytes += bytes;
        return;
    case file_kind::audio:
        audio += step;
        audio_bytes += bytes;
        return;
    default:
        others += step;
        other_bytes += bytes;
    }
}

void item_summary::add(const std::shared_ptr<file_item>& item)
{
    if (!item)
        return;
    count_kind(static_cast<int>(item->kind), item->size, true);
    // Later items leave this alone, so it stays the first one even as the counts grow.
    if (!first_item)
        first_item = item;
    merge_date(latest_created, item->properties.get_date(prop::created, date_t()));
    merge_date(latest_modified, item->properties.get_date(prop::modified, date_t()));
    duration += item->properties.get_int(prop::duration, 0);
    total_bytes += item->size;
    items += 1;
}

void item_summary::add_file(const file_path& path, const prop::set& properties)
{
    // Read once, so that the total of the kind and the overall total grow by the same amount.
    const std::uint64_t size = properties.get_size();
    count_kind(kind_of(path.name()), size, true);
    merge_date(latest_created, properties.get_date(prop::created, date_t()));
    merge_date(latest_modified, properties.get_date(prop::modified, date_t()));
    duration += properties.get_int(prop::duration, 0);
    total_bytes += size;
    items += 1;
}

void item_summary::add_listed_file(const listed_file& file, date_t created, int seconds)
{
    count_kind(kind_of(file.path.name()), file.size, true);
    merge_date(latest_created, created);
    merge_date(latest_modified, file.modified);
    duration += seconds;
    total_bytes += file.size;
    items += 1;
}

void item_summary::add_properties(const item_row_key& key, const prop::set& properties, bool add)
{
    add_share(share_of(key, properties), add);
}

item_summary::row_share item_summary::share_of(const item_row_key& key, const prop::set& properties)
{
    const std::uint64_t today = date_t::now().day_number();
    // As get_date and get_int read them, with one clock read for both.
    const auto value_of = [&](const prop::key* k) -> const prop::key_val* {
        // Only the first entry of a key counts, and an empty one is treated like a missing one,
        // which yields the zero date or a duration of 0 below.
        const auto entries = properties.entries_of(k);
        return !entries.empty() && !entries.front().is_empty(today) ? &entries.front() : nullptr;
    };
    const prop::key_val* created = value_of(prop::created);
    const prop::key_val* seconds = value_of(prop::duration);
    // Filled by position, so the order must follow the members of row_share; the two dates have
    // the same type, and swapping them would still compile.
    return {kind_of(key.name),
            static_cast<std::uint64_t>(key.size),
            created != nullptr ? date_t::from_seconds_since_2000(created->value.i) : date_t(),
            date_t(key.modified),
            seconds != nullptr ? seconds->value.i : 0,
            today};
}

void item_summary::add_share(const row_share& share, bool add)
{
    count_kind(share.kind, share.size, add);
    // A summary keeps just the latest date, not the ones before it, so a removal has nothing to
    // fall back to. After the newest row is removed its date remains.
    if (add) {
        merge_date(latest_created, share.created, share.today);
        merge_date(latest_modified, share.modified, share.today);
    }
    const int step = add ? 1 : -1;
    // Widened to 64 bits before the sign changes, since negating the smallest 32-bit value would
    // overflow.
    duration += add ? std::int64_t{share.duration} : -std::int64_t{share.duration};
    total_bytes += add ? share.size : std::uint64_t(0) - share.size;
    items += step;
}

void item_summary::merge(const item_summary& other)
{
    photos += other.photos;
    videos += other.videos;
    audio += other.audio;
    folders += other.folders;
    // The other summary's items already include its folders, so the folder count is not added here
    // again. Nothing detects overlap: a file present in both summaries counts twice.
    items += other.items;
    others += other.others;
    photo_bytes += other.photo_bytes;
    audio_bytes += other.audio_bytes;
    video_bytes += other.video_bytes;
    other_bytes += other.other_bytes;
    duration += other.duration;
    total_bytes += other.total_bytes;
    merge_date(latest_created, other.latest_created);
    merge_date(latest_modified, other.latest_modified);
    if (!first_item)
        first_item = other.first_item;
}

std::int32_t item_summary::shown_duration() const
{
    // Clamped while still 64 bits wide, then narrowed. Two files of 2147483647 seconds sum to
    // 4294967294 and show as 2147483647; a negative sum shows as 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(duration, 0, std::numeric_limits<std::int32_t>::max()));
}

std::string item_summary::to_string() const
{
    std::string out;
    // The name form needs a kept file item and no folders. One file counted by path, listing or
    // row leaves first_item null and so gets the general form, "1 items (...)". The size in the
    // name form is read from the item itself, not from total_bytes.
    if (folders > 0)
        out = str::format("%d folders", folders);
    else if (items == 1 && first_item)
        return str::format("%s\n(%s %s)", first_item->name.c_str(), kind_word(first_item->kind),
                           size_text(first_item->size).c_str());
    if (!out.empty())
        out += ", ";
    // With folders counted, the item figure includes them: 2 folders and 3 files read "2 folders,
    // 5 items".
    if (total_bytes != 0)
        return out + str::format("%d items (%s)", items, size_text(total_bytes).c_str());
    return out + str::format("%d items", items);
}

}  // namespace te
