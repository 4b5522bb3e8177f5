// foundation/item_selector.h: the folders a search or an index location
// names: a folder, a wildcard for the file names ('*' matches any run; '?'
// is an ordinary character) and whether the sub-folders are included,
// written as the folder, '/' and "**" ("/photos/**/*.jpg"). Values; any
// thread.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/string_pool.h"

#include <string>

namespace te {

struct item_selector {
    folder_path folder;
    str::cached wildcard = str::string_pool::instance().intern_static("*.*");
    bool recursive = false;

    // Fills the selector from typed text; a text shorter than two bytes
    // changes nothing. "/photos" gives (/photos, unchanged wildcard and
    // flag); "/photos/*.jpg" gives (/photos, *.jpg); "/photos/**" gives
    // (/photos, recursive); "/photos/**/*.jpg" gives (/photos, *.jpg,
    // recursive); "/**" gives (/, recursive); "*.jpg" gives the empty folder
    // and *.jpg. A null text changes nothing.
    void parse(const char* text);

    // The text form: the folder, "/**" when recursive, then "/" and the
    // wildcard unless it is empty or "*.*" (no '/' is doubled). Parsing it
    // back gives an equivalent selector when the folder is not empty.
    std::string str() const;
};

// True when `text` is at least two bytes, begins with '/', and the folder of
// a default selector parsed from it exists as a directory.
bool is_existing_folder_text(const char* text);

}  // namespace te
