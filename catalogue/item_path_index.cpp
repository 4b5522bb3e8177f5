/*
 * Fills two hash maps with item snapshots and hands out pointers into them; the pointers survive
 * later insertions, but adding the same path again overwrites what they point at.
 */
#include "catalogue/item_path_index.h"

#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"

namespace te {

void item_path_index::add(const item_set& shown)
{
    for (const auto& folder : shown.folders)
        m_folders.insert_or_assign(folder->folder, snapshot_of(folder));
    for (const auto& file : shown.files) {
        file_snapshot taken = snapshot_of(file);
        // Copied out before `taken` is moved into the map, so the key never depends on a
        // moved-from snapshot.
        const file_path path = taken.path();
        m_files.insert_or_assign(path, std::move(taken));
    }
}

const folder_snapshot* item_path_index::find_folder(folder_path folder) const
{
    const auto found = m_folders.find(folder);
    return found == m_folders.end() ? nullptr : &found->second;
}

const file_snapshot* item_path_index::find_file(const file_path& path) const
{
    const auto found = m_files.find(path);
    return found == m_files.end() ? nullptr : &found->second;
}

}  // namespace te
