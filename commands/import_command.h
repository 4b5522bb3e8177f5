// commands/import_command.h: "Import" (F9): copies, or moves, every file of
// a memory card, a removable drive or a chosen folder into year and day
// folders under a destination ("DEST/2019/2019-07-14/photo.jpg"), by each
// file's date (its Created property, else its birth time, else its last
// write; a sidecar goes with the photo or video it describes), skips files
// imported before, puts the imported files in the item index with their
// metadata, thumbnail and picture signature, and then shows the folder of
// the last file imported. Hidden files and folders (a card's ".Trash-0")
// are not imported.
//
// The drives are counted on a worker while "Scanning for imports..." shows;
// the files are scanned and placed on a worker too, reported in the run's
// pop-up. A copy never replaces a file (one exclusive create); a move
// across file systems copies, flushes, renames into place and only then
// removes the source. A destination that is not absolute stops the run with
// the folder message. User-interface thread; the work on async workers.
#pragma once

#include "foundation/folder_path.h"
#include "platform/removable_volumes.h"
#include "platform/write_fs.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace te {

class command_i;
class item_index_state;
class results_i;
class status_i;

struct import_job {
    std::string source;       // the folder imported from
    std::string destination;  // the root of the year folders, as typed
    bool move = false;
};

// The folder under `destination` for a file of `date`'s day:
// "DEST/YYYY/YYYY-MM-DD".
std::string day_folder(const std::string& destination, int year, int month, int day);

// Scans every file below the source (breadth first, a folder's files after
// its sub-folders are queued; never looping; hidden entries passed over),
// then places each through `fs`, storing each placed file in `index` when
// given. A sidecar (".xmp", ".thm", ".srt" sharing the name before the
// first '.' with a photo or video of its folder) goes to that file's
// folder, right after it. A name the destination holds already is
// recorded ignored when it holds the same file (same bytes, or the same
// picture signature and Created date: the file edited since); a different
// file gets the first free name "IMG_1 (2).JPG", and its sidecars the same
// number; a sidecar never replaces a file. `set_total` hears the number of files
// once they are known. Cancel stops the scan before the next folder and
// the placing before the next file. A destination folder that cannot be
// made, or a file that cannot be placed, ends the run with its reason as the
// closing message. Returns the folder of the last file placed; none when
// none was.
[[nodiscard]] std::optional<folder_path> import_files(const import_job& job, item_index_state* index, results_i& results,
                                        status_i& status, const std::function<void(int)>& set_total,
                                        platform::write_fs_i& fs = platform::system_write_fs());

// The command, offering the drives of `volumes` (which outlives it).
std::shared_ptr<command_i> make_import_command(
    const platform::removable_volumes_i& volumes = platform::system_removable_volumes());

}  // namespace te
