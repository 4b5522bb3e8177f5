// platform/private_folder.h: the program's own folders (settings, data,
// cache, crash records), found and opened so that no other user can have
// changed or can change what the program reads and writes there. The path
// is walked a part at a time from "/": every link met on the way must be
// this user's or root's, every folder passed (below the home folder's own
// parents) must be theirs and closed to others' writes (a sticky folder
// such as /tmp excepted), and the folder at the end must be this user's
// alone. Each step opens what it judged, so a part swapped between the
// look and the open is noticed. Once such a walk succeeds, nobody but this
// user and root can change what the path leads to, so later opens by the
// path reach the same folder. Any thread.
#pragma once

#include "platform/file_handle.h"

#include <string>
#include <vector>

namespace platform {

// What the walk does with the folder it arrives at.
enum class folder_use {
    judge,  // look only: nothing is made, tightened or moved
    make,   // make the missing folders (mode 0700), make the last one 0700,
            // and, when it was open to others' writes, set aside what they
            // could have put there
};

// The folder a walk arrived at.
struct judged_folder {
    file_handle folder;  // open (read-only, O_DIRECTORY) on it; closed when missing or refused
    std::string refusal;  // why it must not be used; empty when it may (or, judging, is missing)
    int error = 0;        // the errno of a refusal: EPERM for another user's or an open folder,
                          // ENOTDIR for something else in a folder's place, else the system's
};

// Walks `path` as the file comment says. Judging, a missing part ends the
// walk with neither folder nor refusal (it is made private when created).
// Making, a folder of this user's that others could write is made 0700
// first and then every entry in it that another user owns, every regular
// file with a second name (a hard link elsewhere) and every folder that
// others may write is renamed to "<name>.set-aside" (a number added when
// that is taken) and noted for take_set_aside_entries; an entry that cannot
// be set aside refuses the folder.
[[nodiscard]] judged_folder open_private_folder(const std::string& path, folder_use use);

// The paths (as they were before the rename) of what every walk of this
// process set aside since the last call; the notes are emptied.
[[nodiscard]] std::vector<std::string> take_set_aside_entries();

}  // namespace platform
