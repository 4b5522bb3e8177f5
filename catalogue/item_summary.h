// catalogue/item_summary.h: counts and byte totals of a set of items, as the
// navigation panel, group headers, tooltips and command dialogs show them,
// with their one-line text. A plain value without a lock; copies share
// `first_item`.
#pragma once

#include "foundation/date.h"
#include "foundation/folder_listing.h"

#include <cstdint>
#include <memory>
#include <string>

namespace prop {
class set;
}

namespace te {

class file_item;
class file_path;
struct item_row_key;

struct item_summary {
    std::int32_t photos = 0;   // files of kind photo
    std::int32_t videos = 0;   // files of kind video
    std::int32_t audio = 0;    // files of kind audio
    std::int32_t folders = 0;
    std::int32_t items = 0;    // everything counted, folders included
    std::int32_t others = 0;   // files of any other kind
    std::uint64_t photo_bytes = 0;
    std::uint64_t audio_bytes = 0;
    std::uint64_t video_bytes = 0;
    std::uint64_t other_bytes = 0;
    // Seconds, the sum of the Duration properties; 64-bit, as one clamped
    // Duration alone is INT32_MAX. Shown through shown_duration().
    std::int64_t duration = 0;
    date_t latest_created;      // latest plausible Created date seen
    date_t latest_modified;     // latest plausible Modified date seen
    std::uint64_t total_bytes = 0;
    std::shared_ptr<file_item> first_item;  // the first file item added

    // Counts `item` by its kind and size, keeps it as first_item when there
    // is none yet, merges its Created and Modified properties into the
    // latest dates and adds its Duration. A null item changes nothing.
    void add(const std::shared_ptr<file_item>& item);

    // The same for a file known only by path and properties: the kind from
    // the name, the size from the Size property; first_item stays.
    void add_file(const file_path& path, const prop::set& properties);

    // The same for a listing record with the file's Created date and
    // duration (seconds) looked up elsewhere.
    void add_listed_file(const listed_file& file, date_t created, int duration);

    // Adds (or with `add` false, removes) one stored row: the kind of the
    // key's name with the key's size, the Duration and one item; adding also
    // merges Created and the key's last-write time into the latest dates,
    // removing leaves the dates.
    void add_properties(const item_row_key& key, const prop::set& properties, bool add);

    // What add_properties adds for one stored row, read from the row once:
    // a row counts in the counter of each of its values, and looking its
    // kind, dates and duration up again for every counter is most of the
    // cost of counting a collection.
    struct row_share {
        int kind;                 // a te::file_kind value, from the key's name
        std::uint64_t size;       // the key's size
        date_t created;           // the Created property, or the zero date
        date_t modified;          // the key's last-write time
        std::int32_t duration;    // the Duration property, or 0
        std::uint64_t today;      // today's day number, for plausible dates
    };
    // The share of the row (`key`, `properties`); reads the clock once.
    static row_share share_of(const item_row_key& key, const prop::set& properties);
    // add_properties with the share read beforehand.
    void add_share(const row_share& share, bool add);

    // The count and byte total of `kind` (a te::file_kind value) up or down
    // by one file of `size` bytes.
    void count_kind(int kind, std::uint64_t size, bool add);

    // Adds every count, byte total and duration of `other`, merges its
    // latest dates and takes its first_item when this has none.
    void merge(const item_summary& other);

    // "2 folders, 5 items (3.2mb)"; "4 items" without bytes; for a summary
    // of exactly one file item, "NAME\n(photo 1.5mb)" alone.
    std::string to_string() const;

    // The duration to show, in seconds: the sum clamped to 0..INT32_MAX.
    std::int32_t shown_duration() const;
};

}  // namespace te
