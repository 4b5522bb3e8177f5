// commands/drive_list.h: the removable drives an import offers, each with
// its used bytes and, when asked, a tally of its files by media kind for
// the line under its name. Counting walks a whole drive: call it on a
// worker, never on the user-interface thread. Any thread.
#pragma once

#include "platform/removable_volumes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace te {

struct drive_info {
    std::string root;     // the mount point
    std::string display;  // the root, then " - " and the label when it has one
    std::string details;  // the tally of its files, or empty
    std::uint64_t used = 0;  // total less free bytes; 0 when unknown
    bool selected = false;
};

// The files below some folders: their bytes, their number and the number
// of each media kind (index 0 to 7 as the file type table numbers them;
// unknown files count under 0). Links to folders are followed once; a walk
// never loops.
struct file_counter {
    std::uint64_t bytes = 0;
    int files = 0;
    std::array<int, 8> kinds{};

    // Adds every file below `folders`.
    void count(const std::vector<std::string>& folders);
};

// "%d items %s" (count and size), then for each kind 1 to 7 with files, on
// a new line and separated by ", ", "%d %s" (count and word); empty when no
// file was counted.
std::string drive_details(const file_counter& counter);

// The used bytes of the volume mounted at `root`; 0 when unknown.
std::uint64_t drive_used_bytes(const std::string& root);

// The mounted removable volumes of `volumes`, none selected, with their
// files counted into their details when `count_files`.
std::vector<drive_info> list_drives(const platform::removable_volumes_i& volumes, bool count_files);

}  // namespace te
