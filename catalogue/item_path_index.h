// catalogue/item_path_index.h: the items shown before a query, by path, so
// that a reload hands back the same item objects (with their thumbnails)
// instead of new ones. Built by the browsing state on the user-interface
// thread before it posts a query, and read only while the query runs: it
// holds snapshots of the items (item_snapshot.h), so the query never reads
// a shown item that the user-interface thread may be changing. Paths
// compare byte for byte.
#pragma once

#include "catalogue/item_snapshot.h"
#include "foundation/file_path.h"
#include "foundation/folder_path.h"

#include <memory>
#include <unordered_map>

namespace te {

class item_set;

class item_path_index {
public:
    // Indexes snapshots of every folder and file of `shown` (a cloud file
    // under its account key and id); a later item of the same path wins.
    // Call on the thread that may write the items.
    void add(const item_set& shown);

    // The snapshot of the shown item of the path, or null.
    const folder_snapshot* find_folder(folder_path folder) const;
    const file_snapshot* find_file(const file_path& path) const;

private:
    std::unordered_map<folder_path, folder_snapshot> m_folders;
    std::unordered_map<file_path, file_snapshot> m_files;
};

}  // namespace te
