// platform/file_trust.h: whether a file the program takes orders from (the
// service configuration, which names the certificates every HTTPS request
// trusts and whose updates run) could have been changed by another user,
// and whether a folder of the program's own (its settings, data and cache
// folders) belongs to this user alone. A file is trusted when it and every
// folder above it (up to the home folder, or to "/" for a file outside it)
// belong to this user or to root and neither its group nor others may
// write to them, both along the path as written and along the path with
// every link resolved; a folder with the sticky bit (/tmp) may be writable
// by all, since there nobody replaces an entry that is not theirs. Pure
// functions and file-system reads; any thread.
#pragma once

#include "platform/file_handle.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// What the check sees of one file or folder: its owner and its st_mode
// (type and permission bits).
struct owner_and_mode {
    uid_t owner = 0;
    mode_t mode = 0;
};

// Why a user other than `me` and root could change the file or folder
// `path` that has `entry`'s owner and mode: a text naming `path` and the
// cause ("belongs to user 1001", "may be written by others (mode 0666)");
// none when only they can.
[[nodiscard]] std::optional<std::string> others_may_change(const std::string& path, const owner_and_mode& entry, uid_t me);

// A file opened for reading once it was found trustworthy: what is read
// through `file` is the very file that was judged, whatever happens to its
// path afterwards.
struct trusted_file {
    file_handle file;     // open when the file exists and may be trusted
    std::string refusal;  // why it may not be; empty when it may (or is missing)
};

// Opens the file at `path` and judges what was opened: the file itself, the
// link `path` names and its folders (as written), and every folder of its
// real path (all links resolved, as OpenSSH's strict modes do), each by
// others_may_change for the effective user. A missing file (a dangling link
// included) gives neither file nor refusal: there is nothing to read. A file
// that is not a regular one, a folder that cannot be examined and a file
// that changed while it was judged are refusals too.
[[nodiscard]] trusted_file open_trusted_file(const std::string& path);

// Why the file open as `fd`, found at `path`, may not be trusted: the file
// itself, the link or file `path` names and its folders, then the folders
// of its real path, which must still lead to the very file that is open
// (same device and inode; else "... changed while it was being checked").
// The judgement open_trusted_file makes of what it opened.
[[nodiscard]] std::optional<std::string> opened_file_refusal(int fd, const std::string& path);

// Why the file at `path` could have been changed by another user: the
// refusal of open_trusted_file; none when it may be trusted or is missing.
[[nodiscard]] std::optional<std::string> untrusted_file_reason(const std::string& path);

// Why the folder `path` must not serve as one of the program's own private
// folders: a folder or link on the way to it, or the folder itself, that
// another user could change ("... belongs to user 65534", "... may be
// written by other users (mode 0777)"), as open_private_folder judges.
// None when it is this user's and only theirs to change, and none when it
// is missing (it is made private when created) and nothing on the way to
// it is refused.
[[nodiscard]] std::optional<std::string> private_folder_refusal(const std::string& path);

}  // namespace platform
