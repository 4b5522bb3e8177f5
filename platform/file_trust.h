// platform/file_trust.h: whether a file the program takes orders from (the
// service configuration, which names the certificates every HTTPS request
// trusts and whose updates run) could have been changed by another user.
// Such a file is trusted when it and every folder above it (up to the home
// folder, or to "/" for a file outside it) belong to this user or to root
// and neither its group nor others may write to them; a folder with the
// sticky bit (/tmp) may be writable by all, since there nobody replaces an
// entry that is not theirs. Pure functions and file-system reads; any
// thread.
#pragma once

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

// Why the file at `path` could have been changed by another user: the
// first of it (its link and the file it names) and its folders that fails
// others_may_change for the effective user; none when it may be trusted,
// and none when it does not exist (there is nothing to read). A folder or
// file that cannot be examined is a reason too.
[[nodiscard]] std::optional<std::string> untrusted_file_reason(const std::string& path);

}  // namespace platform
