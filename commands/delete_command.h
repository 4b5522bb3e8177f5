// commands/delete_command.h: "Delete" (the Delete key): moves the selected
// folders and files, each file with its sidecars, to the desktop's Trash
// after a confirmation (unless "Confirm" is off), then selects and focuses
// the first unselected item after the former focus. Nothing is ever deleted
// for good: an entry the Trash cannot take stays where it is and the user is
// told why. User-interface thread.
#pragma once

#include "platform/trash.h"

#include <memory>
#include <string>
#include <vector>

namespace te {

class command_i;
class item_set;

// The question under the previews: "SUMMARY will be moved to the Trash.",
// the summary counting the folders' contents, and " Including items in sub
// folders." when `selected` holds a folder.
std::string delete_question(const item_set& selected);

// Moves each of `paths` to its trash through `fs`; the reasons of those that
// could not go, in order (empty when all went).
std::vector<std::string> move_paths_to_trash(const std::vector<std::string>& paths,
                                             const platform::trash_volumes_i& volumes,
                                             platform::write_fs_i& fs = platform::system_write_fs());

// The command, trashing through `volumes` (which outlives it).
std::shared_ptr<command_i> make_delete_command(
    const platform::trash_volumes_i& volumes = platform::system_trash_volumes());

}  // namespace te
