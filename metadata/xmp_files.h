// metadata/xmp_files.h: XMP read from files: ".xmp" sidecar files beside a
// media file, and the packet that the XMP toolkit (Exempi) finds inside
// files of formats without a reader of their own. Both never throw; what
// fails is logged or reported by the result. Any thread.
#pragma once

#include "metadata/format_reader.h"

namespace prop::xmp_io {

// Reads a whole ".xmp" sidecar file into `set` (bounded reads; no minimum
// size, no header skip). A file that cannot be read adds nothing.
void parse(const te::file_path& path, prop::set& set);

// Asks the XMP toolkit for the packet inside the file and reads it with the
// in-memory form. Fails when the toolkit cannot start, no handler of it
// opens the file or it finds no packet there.
platform::result<void> parse_embedded(const te::file_path& path, prop::set& set);

// The toolkit's reader (te::format_reader): parse_embedded of the input's
// path. Fails always: the packet is all it reads of the file, so the caller
// reads the container's own properties as well; the failure is that of
// parse_embedded, else says that the container is left unread.
platform::result<void> read_embedded(const te::reader_input& input, pix::image& picture, prop::set& set);

}  // namespace prop::xmp_io
