// catalogue/index_locations.h: the index locations the user chose in the
// settings (sub-key "Index": which user folders to index and up to eight
// further locations) and the folders they name on this machine. Plain
// values; any thread.
#pragma once

#include "catalogue/index_folders.h"

#include <array>
#include <string>

namespace platform {
class registry;
class removable_volumes_i;
}  // namespace platform

namespace te {

struct index_settings {
    bool pictures = true;      // "Pictures"
    bool video = true;         // "Video"
    bool music = true;         // "Music"
    bool documents = true;     // "Documents"
    bool desktop = true;       // "Desktop"
    bool download = true;      // "Download"
    bool dropbox = true;       // "DropBox"
    bool skydrive = true;      // "SkyDrive" (OneDrive)
    bool google_drive = true;  // "GoogleDrive"
    // "Path0" .. "Path7": a folder, a volume label, or either behind a '-'
    // (after blanks and tabs) to leave it out.
    std::array<std::string, 8> paths;

    // The values stored under "Index" in `store`; a missing or unreadable
    // value keeps its default (on, empty).
    static index_settings read(const platform::registry& store);
};

// The folders `settings` name: the XDG user folders switched on (those that
// are set and exist), the cloud-drive folders that exist, every custom
// location that names an existing folder (absolute path), and the root of
// every removable volume in `volumes` whose label equals (byte for byte) a
// custom location that names no folder. A location behind '-' goes to the
// excluded set instead; a folder both included and excluded is dropped
// from the included set.
index_folders index_folders_from_settings(const index_settings& settings, const platform::removable_volumes_i& volumes);

}  // namespace te
