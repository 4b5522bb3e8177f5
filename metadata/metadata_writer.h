// metadata/metadata_writer.h: the one call that writes metadata edits into
// any file the program edits: MP4 and QuickTime files through their item
// lists and XMP box (metadata/mp4_writer.h), every other file through XMP,
// embedded where its type carries it, else in its ".xmp" sidecar
// (metadata/xmp_writer.h). Any thread, one call per file.
#pragma once

#include "metadata/xmp_writer.h"

namespace prop {

// Writes `edits` into `path` by the writer its type calls for; the
// writer's result (a failure leaves the file and its sidecar unchanged).
[[nodiscard]] xmp_io::write_result write_edits(const te::file_path& path, const metadata_edits& edits,
                                               const xmp_io::write_options& options,
                                               platform::write_fs_i& fs = platform::system_write_fs());

}  // namespace prop
