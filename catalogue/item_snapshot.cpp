/*
 * Copies the fields of shown files and folders into plain values that no longer follow the live
 * items. The set call copies the folders one by one and hands the files to the list call, which
 * runs the single-file copy on each, with the same choice of properties passed down. The path is
 * later built from the copied fields alone, while the thumbnail question goes back to the item for
 * its current flags.
 */
#include "catalogue/item_snapshot.h"

#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "metadata/property_key.h"

#include <utility>

namespace te {

file_path file_snapshot::path() const
{
    // The origin decides the last path component: a cloud listing item is addressed by its cloud
    // id, any other by its name.
    return file_path(folder, origin == origin_cloud_listing ? cloud_id.range().view() : name.range().view());
}

bool file_snapshot::needs_thumbnail() const
{
    // Half frozen, half live: the outdated state dates from the snapshot, the blocked state from
    // this call, so the answer can change between two calls. The item pointer must not be null.
    return thumbnail_outdated && !item->thumbnail_blocked();
}

file_snapshot snapshot_of(std::shared_ptr<file_item> item, snapshot_values values)
{
    file_snapshot out;
    const file_item& shown = *item;
    out.folder = shown.folder;
    out.name = shown.name;
    out.cloud_id = shown.cloud_id;
    out.kind = shown.kind;
    out.origin = shown.origin;
    out.read_only = shown.read_only;
    out.size = shown.size;
    out.modified = shown.modified;
    out.created = shown.created;
    if (values == snapshot_values::all) {
        out.properties = shown.properties;
    } else {
        for (const prop::key_val& value : shown.properties)
            if (value.key->is_preserved())
                out.properties.insert(value);
    }
    out.signature = shown.signature;
    out.match_kind = shown.match_kind;
    out.flag = shown.flag;
    out.duplicates = shown.duplicates;
    out.thumbnail_stamp = shown.thumbnail_stamp;
    // Only the fact of a complete thumbnail is kept, not the picture.
    out.has_thumbnail = shown.thumbnail.is_complete();
    out.thumbnail_outdated = shown.thumbnail_outdated();
    out.item = std::move(item);
    return out;
}

folder_snapshot snapshot_of(std::shared_ptr<folder_item> item)
{
    folder_snapshot out;
    out.folder = item->folder;
    out.name = item->name;
    // Moved last, because the lines above still read through the pointer.
    out.item = std::move(item);
    return out;
}

std::vector<file_snapshot> snapshots_of(const std::vector<std::shared_ptr<file_item>>& items, snapshot_values values)
{
    std::vector<file_snapshot> out;
    out.reserve(items.size());
    // Skipped null pointers make the result shorter, so its indexes need not match those of the
    // input.
    for (const std::shared_ptr<file_item>& item : items)
        if (item)
            out.push_back(snapshot_of(item, values));
    return out;
}

shown_snapshot snapshots_of(const item_set& shown, snapshot_values values)
{
    shown_snapshot out;
    out.folders.reserve(shown.folders.size());
    for (const std::shared_ptr<folder_item>& folder : shown.folders)
        if (folder)
            out.folders.push_back(snapshot_of(folder));
    out.files = snapshots_of(shown.files, values);
    return out;
}

}  // namespace te
