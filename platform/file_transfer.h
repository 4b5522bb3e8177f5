// platform/file_transfer.h: copying and moving files and folders into a
// folder the way a paste or a drop does: nothing is ever replaced. A name
// that is taken in the destination gets the first free number, "photo
// (2).jpg", and files of one source folder that share the part of their
// name before the first '.' (a photo and its sidecars: IMG_1.CR2,
// IMG_1.xmp, IMG_1.jpg.xmp) get the same number, so they stay together.
// Folders are copied whole; a symbolic link is copied as a link, never
// followed, so a copy never reaches outside the copied folder. A source
// that is the destination or holds it is refused, as is a source that is
// neither a file, a folder nor a link. Every source's failure is reported;
// the others still go. Files go through the write interface; folders and
// links are made directly. Any thread; nothing is shared.
#pragma once

#include "platform/write_fs.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A source that could not be placed, and why (a sentence for the user).
struct transfer_failure {
    std::string path;
    std::string reason;
};

struct transfer_report {
    std::vector<std::string> placed;  // the new paths of the sources placed, in order
    std::vector<transfer_failure> failures;
};

// `name` with " (n)" put before its first '.' (not a leading one), or at
// its end; `name` itself for n <= 1.
std::string numbered_name(std::string_view name, int n);

// Copies (or, with `move`, moves) every path of `sources` (absolute) into
// the folder `target`. Moving a source into the folder it is in leaves it
// there. A move across file systems copies and then removes the source;
// a folder's source is removed only when every part of it was copied.
transfer_report transfer_into(const std::vector<std::string>& sources, const std::string& target, bool move,
                              write_fs_i& fs = system_write_fs());

// `files` (absolute paths) each followed by the sidecars beside it that
// `files` does not name already: the regular files of its folder named
// like it with ".xmp", ".thm" or ".srt" in place of its extension, or with
// ".xmp" after its whole name, in any case ("IMG_1.XMP", "IMG_1.jpg.xmp").
// A folder that cannot be listed adds nothing.
std::vector<std::string> with_sidecars(const std::vector<std::string>& files);

}  // namespace platform
