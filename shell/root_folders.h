// shell/root_folders.h: the weighted folders that the search box offers
// before anything is typed and that typed folder names are looked up in:
// the sub-folders of the shown folders, the drives ("/" and the mounted
// removable drives), the home and user folders, the indexed folders, and
// the folders the user went to. Each source adds to a folder's weight;
// only folders that exist as directories are given. Folders are told
// apart byte for byte. User-interface thread (it lists and tests folders
// on the disk, a few dozen calls).
#pragma once

#include "catalogue/search.h"
#include "foundation/folder_path.h"

#include <unordered_map>
#include <vector>

namespace te {

using folder_weights = std::unordered_map<folder_path, int>;

struct root_sources {
    const search_t* search = nullptr;        // the shown search; null: none
    std::vector<folder_path> drives;         // "/" and the mount points of removable drives
    std::vector<folder_path> user_folders;   // the home folder and the XDG user folders
    std::vector<folder_path> index_folders;  // the folders the indexer includes
    std::vector<folder_path> recent;         // the recent folders
    std::vector<const search_t*> history;    // the searches of the browse history
    std::vector<folder_path> kept;           // where results and imports go ("OutFolder", "DestPath")
    bool show_hidden = false;                // the "Hidden" setting
};

// Adds to `result` (never removing) the weight of every folder of
// `sources` that exists as a directory. Weights, summed in a table of their
// own first:
//  - 1 for each direct sub-folder of each folder of the shown search;
//  - 1 for each drive;
//  - 1 for a user folder and for an indexed folder that is absolute,
//    directly holds a file of a known type and is not weighted yet;
//  - 2 for each recent folder that is absolute;
//  - 2 for each folder of each history search that exists;
//  - 2 for each kept folder that exists.
// A folder found by several sources adds up (a shown sub-folder that is a
// drive and a recent folder gets 1 + 1 + 2).
void add_root_folders(const root_sources& sources, folder_weights& result);

}  // namespace te
