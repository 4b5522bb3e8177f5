#include "catalogue/item_path_index.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"

namespace te {

void item_path_index::add(const item_set& shown)
{
    for (const auto& folder : shown.folders)
        m_folders[folder->folder] = folder;
    for (const auto& file : shown.files)
        m_files[file->path()] = file;
}

std::shared_ptr<folder_item> item_path_index::find_folder(folder_path folder) const
{
    const auto found = m_folders.find(folder);
    return found == m_folders.end() ? nullptr : found->second;
}

std::shared_ptr<file_item> item_path_index::find_file(const file_path& path) const
{
    const auto found = m_files.find(path);
    return found == m_files.end() ? nullptr : found->second;
}

}  // namespace te
