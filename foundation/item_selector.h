// foundation/item_selector.h: the folders a search or an index location
// names: a folder, a wildcard for the file names ('*' matches any run; '?'
// is an ordinary character) and whether the sub-folders are included,
// written as the folder, '/' and "**" ("/photos/**/*.jpg"). Values; any
// thread.
#pragma once

#include "foundation/folder_listing.h"
#include "foundation/folder_path.h"
#include "foundation/string_pool.h"

#include <functional>
#include <string>
#include <vector>

namespace te {

struct item_selector {
    folder_path folder;
    str::cached wildcard = str::string_pool::instance().intern_static("*.*");
    bool recursive = false;

    // Fills the selector from typed text; an empty text, or one of a single
    // byte other than "/" (the root), changes nothing. "/photos" gives (/photos, unchanged wildcard and
    // flag); "/photos/*.jpg" gives (/photos, *.jpg); "/photos/**" gives
    // (/photos, recursive); "/photos/**/*.jpg" gives (/photos, *.jpg,
    // recursive); "/**" gives (/, recursive); "*.jpg" gives the empty folder
    // and *.jpg. A null text changes nothing.
    void parse(const char* text);

    // The text form: the folder, "/**" when recursive, then "/" and the
    // wildcard unless it is empty or "*.*" (no '/' is doubled). Parsing it
    // back gives an equivalent selector when the folder is not empty.
    std::string str() const;

    // The sub-folders of the folder, in the file system's order; empty for a
    // recursive selector. Entries named only with dots, entries that vanish
    // while listed and, unless `show_hidden` (the "Hidden" setting), hidden
    // ones are left out. A folder that cannot be read gives nothing.
    std::vector<listed_folder> list_folders(bool show_hidden) const;

    // The files of the folder whose names match the wildcard (a wildcard of
    // "*.*" or empty takes all), then, when recursive, those of its
    // sub-folders depth first, the most recently found sub-folder first; the
    // wildcard never applies to folders. The same entries as list_folders
    // are left out. Symbolic links to folders are followed, but no folder
    // (by device and inode) is walked twice, so loops end. Folders that
    // cannot be read or vanish are passed over; nothing is reported.
    std::vector<listed_file> list_files(bool show_hidden) const;

    // True when the folder itself (never a sub-folder) holds a file that
    // list_files would list and whose name `is_known` accepts (the file-type
    // table's test, which lives above this layer). Stops at the first.
    bool has_known_files(bool show_hidden, const std::function<bool(const char* name)>& is_known) const;
};

// True when `text` begins with '/' ("/" alone is the root) and the folder of
// a default selector parsed from it exists as a directory.
bool is_existing_folder_text(const char* text);

}  // namespace te
