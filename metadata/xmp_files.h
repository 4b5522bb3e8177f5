// metadata/xmp_files.h: XMP read from files: ".xmp" sidecar files beside a
// media file, and the packet that the XMP toolkit (Exempi) finds inside
// files of formats without a reader of their own. Both never throw; what
// fails is logged or reported by the result. Any thread.
#pragma once

namespace prop {
class set;
}
namespace te {
class file_path;
}

namespace metadata_xmp {

// Reads a whole ".xmp" sidecar file into `set` (bounded reads; no minimum
// size, no header skip). A file that cannot be read adds nothing.
void parse(prop::set& set, const te::file_path& path);

// Asks the XMP toolkit for the packet inside the file and reads it with the
// in-memory form; true when the toolkit delivered a packet.
bool parse_embeded(prop::set& set, const te::file_path& path);

}  // namespace metadata_xmp
