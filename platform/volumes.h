// platform/volumes.h: mounted volumes, which play the part of drive roots:
// a folder that is the root of a mount shows the volume icon and its
// volume label. Read from /proc/self/mountinfo and the labels the system
// publishes in /dev/disk/by-label. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct mount_entry {
    std::string mount_point;  // absolute folder, escapes decoded
    std::string source;       // the mounted device or pseudo source
};

// The mounts listed in the text of a mountinfo file (one mount per line:
// the fifth field is the mount point, the second field after " - " the
// source; "\040"-style octal escapes decoded). Lines that do not have these
// fields are skipped.
std::vector<mount_entry> parse_mountinfo(std::string_view text);

// The whole text of a small system file (/proc, /sys); empty when it
// cannot be read.
std::string read_system_text(const char* path);

// True when `folder` is the root of a mounted file system (the folder "/"
// is). False for a missing folder.
bool is_mount_point(const std::string& folder);

// The label of the volume mounted at `folder`: the name in
// /dev/disk/by-label (with "\x20"-style escapes decoded) of the link that
// resolves to the mount's device. Empty when `folder` is not a mount point
// or its volume has no label.
std::string volume_label(const std::string& folder);

}  // namespace platform
