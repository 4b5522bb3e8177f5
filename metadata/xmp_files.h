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
// in-memory form; true when the toolkit delivered a packet.
[[nodiscard]] bool parse_embeded(const te::file_path& path, prop::set& set);

// The toolkit's reader (te::format_reader): parse_embeded of the input's
// path. False always: the packet is all it reads of the file, so the caller
// may read the container's own properties as well.
[[nodiscard]] bool read_embedded(const te::reader_input& input, pix::image& picture, prop::set& set);

}  // namespace prop::xmp_io
