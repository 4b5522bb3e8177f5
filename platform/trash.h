// platform/trash.h: moving files and folders to the desktop's Trash, the
// freedesktop.org one that file managers show and restore from. A path on
// the volume of the home trash ($XDG_DATA_HOME/Trash) goes there; a path on
// another volume goes to that volume's trash: "$topdir/.Trash/$UID" when
// "$topdir/.Trash" is a real folder with the sticky bit, else
// "$topdir/.Trash-$UID" (made when missing). A trash folder must be a real
// folder of this user, never a link.
//
// Each trashed entry gets "info/NAME.trashinfo" (its percent-encoded Path,
// absolute for the home trash and relative to the top folder for a volume
// trash, and its DeletionDate in local time), created with O_EXCL before the
// entry is renamed to "files/NAME", so the Trash never holds an entry it
// cannot restore; a NAME that is taken gets a number ("a (2).jpg"). Nothing
// is ever deleted: where no trash can take the entry (no trash on its
// volume, a read-only volume, a rename across file systems) the call fails
// and the entry stays where it was.
//
// Which volume a path lies on is asked of trash_volumes_i, so tests give a
// second "volume" in a temporary folder. Any thread; nothing is shared.
#pragma once

#include "platform/result.h"
#include "platform/write_fs.h"

#include <ctime>
#include <string>

namespace platform {

class trash_volumes_i {
public:
    virtual ~trash_volumes_i() = default;

    // The home trash folder (it may not exist yet).
    virtual std::string home_trash() const = 0;

    // The top folder of the volume holding the existing entry `path` (not
    // followed when it is a link), when that is another volume than the home
    // trash's; empty when `path` lies on the home trash's volume.
    virtual std::string other_volume_top(const std::string& path) const = 0;
};

// The volumes of this machine: the home trash under $XDG_DATA_HOME (else
// ~/.local/share), volumes told apart by their device numbers.
const trash_volumes_i& system_trash_volumes();

// Where an entry went.
struct trashed_entry {
    std::string files_path;  // its new path in the trash's "files" folder
    std::string info_path;   // its ".trashinfo" file
};

// The text of a ".trashinfo" file for `path_text` (already in the form the
// trash keeps: absolute, or relative to the top folder) deleted at local
// time `deleted`.
std::string trash_info_text(const std::string& path_text, const std::tm& deleted);

// Moves the file, folder or link at the absolute path `path` to its trash
// through `fs` (the info file is written, flushed and closed first; the
// entry is renamed without replacing anything). Fails, leaving `path` as it
// was and no info file behind, when the entry is missing, its volume has no
// usable trash, or a step fails; the text names the cause.
result<trashed_entry> move_to_trash(const std::string& path, const trash_volumes_i& volumes = system_trash_volumes(),
                                    write_fs_i& fs = system_write_fs());

}  // namespace platform
