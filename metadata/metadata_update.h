// metadata/metadata_update.h: the one entry that writes metadata edits into
// any file the program can change: MP4 and QuickTime files through their
// item lists and XMP box, every other file through XMP (embedded, or a
// ".xmp" sidecar beside it). Any thread, one call per file.
#pragma once

#include "metadata/xmp_writer.h"

namespace prop {

// Writes `edits` into `path` with the writer its file type takes
// (prop::mp4::update for the MP4 family, else prop::xmp_io::update). A
// file that holds its metadata inside and also has ".xmp" sidecars beside
// it (xmp_io::sidecars_beside) gets the edits in those sidecars too, before
// the file, so that its merged values are what was asked. The result is
// the first sidecar write's failure (the file is then not written; the
// sidecars written before keep the edit), else the file writer's; a failed
// write leaves its file as it was.
[[nodiscard]] platform::result<xmp_io::write_notice> update_metadata(
    const te::file_path& path, const metadata_edits& edits, const xmp_io::write_options& options,
    platform::write_fs_i& fs = platform::system_write_fs());

}  // namespace prop
