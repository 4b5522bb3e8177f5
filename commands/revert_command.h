// commands/revert_command.h: "Revert to original" (Ctrl+Shift+Z): puts the
// backup the photo editor keeps beside an edited photo ("test.jpg" has
// "test.original.jpg") back in place of the focused item's file, in one
// rename over it, then lists the search again so the restored picture is
// read anew. User-interface thread.
#pragma once

#include "foundation/file_path.h"
#include "platform/write_fs.h"

#include <memory>

namespace te {

class command_i;
class view_state;

// The backup of the file `path`: its name without the extension, then
// ".original" and the file's extension; the empty path (no name) for the
// empty path.
file_path original_path(const file_path& path);

// The backup of `state`'s focus item; the empty path (no name) when the
// focus is not a file or is only where a new list put it (nobody chose it).
file_path original_path(const view_state& state);

// Enabled when the focus item's backup exists; on invoke the backup is
// renamed over the file through `fs` (which outlives the command).
std::shared_ptr<command_i> make_revert_command(platform::write_fs_i& fs = platform::system_write_fs());

}  // namespace te
