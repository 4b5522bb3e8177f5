// media/format_readers.h: the one registry of metadata readers and the one
// place where a file's format picks its reader. The file-type table names a
// reader for every extension (te::file_reader); this registry holds the
// function of each. A new format is its reader's file, its row here and its
// value in the table. Constant data; any thread.
#pragma once

#include "metadata/file_type.h"
#include "metadata/format_reader.h"
#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace te {

class file_source;

struct reader_row {
    file_reader id;
    const char* name;  // for tests and logs
    format_reader read;
};

// Every reader, one row per te::file_reader value, in value order.
std::span<const reader_row> format_readers();

// The reader of `id`.
format_reader find_format_reader(file_reader id);

// How many of a file's first bytes read_system_picture_header is given:
// the headers of the formats it serves lie at their start.
inline constexpr std::size_t system_picture_head_bytes = 1 << 20;

// The size and format of a picture that only the system's image readers
// know (ICO, PBM, PGM, PPM, TGA, WBMP, XBM, XPM, ...), from `head`, its
// first bytes: sets Dimensions and Format (the reader's name of the format
// in capitals: "ICO", "PPM"), each only where `set` has none yet. Fails,
// with `set` unchanged, when no reader knows the bytes.
[[nodiscard]] platform::result<void> read_system_picture_header(std::span<const std::uint8_t> head, prop::set& set);

// Reads the metadata of the file at `path` with the reader of its file type
// (by its name). A video or audio file whose reader gives false is read by
// the container reader too (FFmpeg; unless `with_container` is false, which
// also skips files whose reader is the container reader), and gets its
// extension as Format afterwards. A std::exception of a reader is logged
// and counts as a reader's failure. Fails when the file cannot be read or
// nothing read it to its end; `picture` and `set` keep what was found
// either way.
platform::result<void> read_file_metadata(const file_path& path, pix::image& picture, prop::set& set,
                                          bool with_container = true);
// The same read of the file at `path` through `file`, that file opened by
// the caller (not opened again here).
platform::result<void> read_file_metadata(const file_path& path, const file_source& file, pix::image& picture,
                                          prop::set& set, bool with_container = true);

}  // namespace te
