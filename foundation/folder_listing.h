// foundation/folder_listing.h: the records of a folder listing (see
// te::item_selector::list_files and list_folders). Attributes are the
// portable attribute word of platform/file_system.h; times are FILETIMEs.
#pragma once

#include "foundation/date.h"
#include "foundation/file_path.h"
#include "foundation/folder_path.h"

#include <cstdint>
#include <vector>

namespace te {

// One file found by a listing.
struct listed_file {
    file_path path;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;  // bytes
    date_t created;          // birth time where the file system keeps one, else modified
    date_t modified;         // last write
};

// One sub-folder found by a listing.
struct listed_folder {
    folder_path folder;
    std::uint32_t attributes = 0;
    date_t created;
    date_t modified;
};

// Everything one listing of one folder found.
struct folder_contents {
    std::vector<listed_file> files;
    std::vector<listed_folder> folders;
    // A file named as the program's temporary files are was met (listed
    // or not; see platform/temp_names.h).
    bool temp_names = false;
};

// Lists `folder` once, without recursion, in the file system's order: its
// sub-folders and its files. Entries named only with dots, entries that
// vanish while listed and, unless `show_hidden` (the "Hidden" setting),
// hidden ones are left out. A folder that cannot be read gives nothing.
folder_contents list_folder_contents(folder_path folder, bool show_hidden);

}  // namespace te
