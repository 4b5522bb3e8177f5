// commands/copy_move_command.h: "Copy to Folder" and "Move to Folder":
// copy or move the selected folders and files, each file with its sidecars,
// into a folder the user types or picks from the recent folders. The folder
// must be absolute ('/' first, a leading '~' standing for the home folder)
// and is made when missing. Nothing is ever replaced: a taken name gets a
// number, a file and its sidecars the same one ("a (2).jpg", "a (2).xmp").
// Every item's outcome is reported in the run's pop-up: a failure with its
// reason, a new name in the closing message. With "ShowResults" the
// destination is shown afterwards. User-interface thread, the files on an
// async worker.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "platform/write_fs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace te {

class command_i;
class results_i;
class status_i;

// The folder the text `typed` names: absolute, or after "~" or "~/" the
// home folder `home`; none for any other text.
[[nodiscard]] std::optional<folder_path> destination_folder(const std::string& typed, const std::string& home);

// One item to place: a folder, or a file followed by its sidecars.
struct placed_item {
    std::string name;                // shown in the run
    std::vector<std::string> paths;  // the folder, or the file and its sidecars
};

// What one run places: the selected folders, then files, in order.
struct copy_move_job {
    std::vector<placed_item> items;
    folder_path destination;
    bool move = false;
};

// Copies or moves each item into the destination through `fs`, reporting
// each (failed with its reasons, or processed) and stopping when `status` is
// cancelled; items placed under a new name are listed in the closing
// message ("a.jpg was copied as a (2).jpg."). Returns the new path of the
// first item placed; none when nothing was.
[[nodiscard]] std::optional<file_path> copy_move_items(const copy_move_job& job, results_i& results, status_i& status,
                                         platform::write_fs_i& fs = platform::system_write_fs());

std::shared_ptr<command_i> make_copy_move_command(bool move);

}  // namespace te
