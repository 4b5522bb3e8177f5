// catalogue/item_path_index.h: the items shown before a query, by path, so
// that a reload hands back the same item objects (with their thumbnails)
// instead of new ones. Built by the browsing state before it posts a query
// and read only while the query runs. Paths compare byte for byte.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"

#include <memory>
#include <unordered_map>

namespace te {

class file_item;
class folder_item;
class item_set;

class item_path_index {
public:
    // Indexes every folder and file of `shown` (a cloud file under its
    // account key and id); a later item of the same path wins.
    void add(const item_set& shown);

    // The shown item of the path, or an empty pointer.
    std::shared_ptr<folder_item> find_folder(folder_path folder) const;
    std::shared_ptr<file_item> find_file(const file_path& path) const;

private:
    std::unordered_map<folder_path, std::shared_ptr<folder_item>> m_folders;
    std::unordered_map<file_path, std::shared_ptr<file_item>> m_files;
};

}  // namespace te
