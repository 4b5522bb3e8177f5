// commands/folder_walk.h: every file below some folders, breadth first: a
// queue starts with the folders, and each folder's sub-folders join the
// queue's end before its files are handed out. Hidden files and folders
// (a name starting with '.', such as a card's ".Trash-0" of deleted files)
// are passed over, as folder listings do. Links are followed, but a folder
// (by device and inode) is walked once, so a walk never loops. Any thread;
// the walk runs on the calling thread.
#pragma once

#include "platform/file_system.h"

#include <functional>
#include <string>
#include <vector>

namespace te {

// Walks `folders`: `entering(folder)` before each folder's files, then
// `file(path, facts)` for each of them. The walk stops before the next
// folder once `stop()` is true (a null `stop` never stops it).
void walk_files(const std::vector<std::string>& folders, const std::function<void(const std::string&)>& entering,
                const std::function<void(const std::string&, const platform::file_info&)>& file,
                const std::function<bool()>& stop = {});

}  // namespace te
