// catalogue/item_snapshot.h: the facts of shown items, copied on the
// user-interface thread for a job that runs on a worker.
//
// Shown items are written only on the user-interface thread (see
// drawable_item.h), and a worker that reads a field while that thread
// replaces it may read freed memory (a property set, a picture). So a job
// given shown items gets snapshots of them, taken when the job is posted;
// it reads only the snapshots. The snapshot keeps the item itself so that
// the job can post its results back to it and set its atomic
// thumbnail-load flags; the job never reads the item's other fields.
#pragma once

#include "catalogue/file_item.h"
#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "foundation/string_pool.h"
#include "media/image_signature.h"
#include "metadata/file_type.h"
#include "metadata/property_set.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace te {

class folder_item;
class item_set;

// Which properties a file snapshot copies.
enum class snapshot_values {
    all,        // every value
    preserved,  // only those whose key is preserved (LastScan, LastThumbnailLoad, MediaPosition)
};

// A shown file as it was when the snapshot was taken.
struct file_snapshot {
    std::shared_ptr<file_item> item;  // identity, results and atomic flags only
    folder_path folder;
    str::cached name;
    str::cached cloud_id;
    file_kind kind = file_kind::other;
    std::int32_t origin = origin_local;
    bool read_only = true;
    std::uint64_t size = 0;
    std::uint64_t modified = 0;
    std::uint64_t created = 0;
    prop::set properties;  // see snapshot_values
    image_signature signature;
    std::int32_t match_kind = 1;
    std::int32_t flag = 0;
    std::int32_t duplicates = 0;
    std::uint64_t thumbnail_stamp = 0;
    bool has_thumbnail = false;       // the item's thumbnail was complete
    bool thumbnail_outdated = false;  // file_item::thumbnail_outdated held

    // The item's path as file_item::path gives it.
    file_path path() const;

    // True when a thumbnail load should take the item: its thumbnail was
    // outdated and no load runs on it, none failed and none is pending now
    // (the atomic flags are read live). Any thread.
    bool needs_thumbnail() const;
};

// A shown folder as it was when the snapshot was taken.
struct folder_snapshot {
    std::shared_ptr<folder_item> item;  // identity and results only
    folder_path folder;
    str::cached name;
};

// The snapshots of a set's folders and files.
struct shown_snapshot {
    std::vector<folder_snapshot> folders;
    std::vector<file_snapshot> files;
};

// A snapshot of `item` with the properties `values` names. Call on the
// user-interface thread (or the thread that owns the item).
file_snapshot snapshot_of(std::shared_ptr<file_item> item, snapshot_values values = snapshot_values::all);

// A snapshot of the folder `item`; same thread rule.
folder_snapshot snapshot_of(std::shared_ptr<folder_item> item);

// Snapshots of every item of `items` (empty pointers left out), in order.
std::vector<file_snapshot> snapshots_of(const std::vector<std::shared_ptr<file_item>>& items,
                                        snapshot_values values = snapshot_values::all);

// Snapshots of every folder and file of `shown`, in order.
shown_snapshot snapshots_of(const item_set& shown, snapshot_values values = snapshot_values::all);

}  // namespace te
