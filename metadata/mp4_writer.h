// metadata/mp4_writer.h: writes metadata edits into an MP4 or QuickTime
// file without remuxing: the iTunes-style item list (moov/udta/meta/ilst)
// and the XMP "uuid" box; a Created date also into the creation times of
// the movie, track and media headers.
//
// Every precondition is checked before anything is written: one "moov", no
// fragments ("moof" or "mvex"), an accepted brand, an item list below 1 MiB
// whose items are whole, and no box size or chunk offset that would pass
// 32 bits after the change. A refused file is left untouched.
//
// The new file is written beside the original through a write_fs_i (the
// original's bytes with the changed boxes put in), flushed and renamed over
// it, so a crash or a failed write never leaves a torn video. Free boxes
// next to the item list are used as slack: when the new list fits, every
// other byte keeps its place. When it does not fit, the list grows by whole
// KiB (a free box pads it), the sizes of its enclosing boxes grow, and every
// "stco" and "co64" offset behind the change is moved, however large the
// tables. Any thread, one call per file.
#pragma once

#include "metadata/xmp_writer.h"

namespace prop {
struct metadata_edits;
}
namespace te {
class file_path;
}

namespace prop::mp4 {

// Writes `edits` into the MP4 or QuickTime file `path` (see above). Fails
// with the reason, the file unchanged, when it is read-only, cannot be
// read, is refused (te::check_edits refusing the edits among the reasons),
// or a write, flush or rename fails; texts that are not UTF-8 are written
// repaired and named in the result's notice.
[[nodiscard]] platform::result<prop::xmp_io::write_notice> update(
    const te::file_path& path, const metadata_edits& edits, const prop::xmp_io::write_options& options,
    platform::write_fs_i& fs = platform::system_write_fs());

}  // namespace prop::mp4
