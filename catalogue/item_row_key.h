// catalogue/item_row_key.h: the identity of a file in the item index and in
// the metadata cache: its name without folder, its last-write time and its
// size. A file keeps its row while these three stay the same, wherever it
// is moved; a cloud file's key is its FileName, Created and Size
// properties. Plain value; any thread.
#pragma once

#include "foundation/string_pool.h"

#include <cstdint>

namespace te {

struct item_row_key {
    str::cached name;            // file name, no folder
    std::uint64_t modified = 0;  // last-write time, FILETIME
    std::int64_t size = 0;       // bytes

    // -1, 0 or 1: the names without regard to ASCII case, then the older
    // last-write time first, then the smaller size first, and last the
    // names byte for byte, so that "IMG.JPG" and "img.jpg" are two keys
    // (0 only for the same name, time and size).
    static int compare(const item_row_key& a, const item_row_key& b);

    friend bool operator==(const item_row_key& a, const item_row_key& b)
    {
        return a.name == b.name && a.modified == b.modified && a.size == b.size;
    }
    friend bool operator<(const item_row_key& a, const item_row_key& b) { return compare(a, b) < 0; }
};

}  // namespace te
