/*
 * Decides by path text which folders belong to the index, and by device and inode which ones a
 * walk has already entered. is_indexed needs an included root around the folder and then lets
 * is_excluded overrule it; both rest on folder_contains.
 */
#include "catalogue/index_folders.h"

#include "platform/file_system.h"

#include <string_view>

namespace te {

bool folder_contains(folder_path outer, folder_path inner)
{
    const std::string_view out = outer.c_str();
    const std::string_view in = inner.c_str();
    if (out.empty() || !in.starts_with(out))
        return false;
    // Equal lengths mean the same folder. Otherwise the prefix must end at a slash: its own last
    // byte, as with the root, or the next byte of inner, which exists because inner is longer
    // here.
    return in.size() == out.size() || out.back() == '/' || in[out.size()] == '/';
}

bool is_excluded(const std::unordered_set<folder_path>& excluded, folder_path folder)
{
    if (excluded.empty() || folder.is_empty())
        return false;
    if (excluded.contains(folder))
        return true;
    for (const folder_path& entry : excluded)
        if (folder_contains(entry, folder))
            return true;
    return false;
}

bool is_indexed(const index_folders& folders, folder_path folder)
{
    for (const folder_path& root : folders.included)
        if (folder_contains(root, folder))
            return !is_excluded(folders.excluded, folder);
    return false;
}

bool entered_folders::enter(folder_path folder)
{
    const auto info = platform::file_attributes_ex(folder.c_str());
    // A folder that cannot be examined is not recorded, so it is let in again at the next call.
    if (!info)
        return true;
    return m_entered.emplace(info->device, info->inode).second;
}

}  // namespace te
