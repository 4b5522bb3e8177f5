// catalogue/file_moves.h: moving a file together with the files that belong
// to it (its sidecars), all or nothing, and the name test of the names the
// user gives. Any thread; the moves are file-system calls.
#pragma once

#include "platform/result.h"
#include "platform/write_fs.h"

#include <string>
#include <string_view>
#include <vector>

namespace te {

struct file_move {
    std::string from;  // full path of an existing file or folder
    std::string to;    // full path it gets; must not exist
};

// Runs the moves in order through `fs`, never replacing an existing file
// (across file systems a file is copied and the original removed). When
// one fails, the moves already made are undone in reverse order and the
// failure of that move is returned with the text "Cannot rename FROM to TO:
// REASON." (and, when an undo fails too, " FILE could not be moved back to
// OLD: REASON." after it).
[[nodiscard]] platform::result<void> move_together(const std::vector<file_move>& moves,
                                                   platform::write_fs_i& fs = platform::system_write_fs());

// Success when `name` may name a new file or folder in an existing folder:
// not empty, not "." or "..", at most 255 bytes, none of \ / : * ? " < > |
// and no NUL. Otherwise EINVAL with "The name "NAME" is not valid.".
[[nodiscard]] platform::result<void> check_new_name(std::string_view name);

}  // namespace te
