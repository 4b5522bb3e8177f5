// metadata/xmp_embedded.h: an XMP write inside a file, by the road its type
// takes (see xmp_embedded.cpp), on a private copy that replaces the file
// once finished. Any thread, one call per file.
#pragma once

#include "metadata/exif_iptc_in_step.h"
#include "metadata/xmp_write_support.h"
#include "platform/write_fs.h"

#include <functional>

namespace prop::xmp_io {

// Called with the private copy's path once the packet is written into it
// (by the program's own placement or the XMP toolkit's handler), before it
// is read back (tests damage it here, as a faulty write would).
using handler_hook = std::function<void(const std::string& copy)>;

// A change the toolkit's handler leaves undone, made to the private copy
// `copy` once the handler has written it and before it is read back (the
// texts of an ASF file's own object that an edit removes): a failure keeps
// the file as it was.
using copy_step = std::function<written(platform::write_fs_i& fs, const std::string& copy)>;

// Writes the packet that `edit` makes of the file's packet into the file
// `path`, with the EXIF patch `patch` (none: no patch) and, for a JPEG,
// the IPTC and EXIF changes `legacy` (null: none). Fails, the file
// unchanged, when it is read-only, cannot be copied, read or written,
// its blocks do not walk cleanly, it has no room for the packet, or the
// written copy does not read back with every value of the edited packet;
// with ENOTSUP and the reason when it is a sound MP3 or AVI of a shape
// that has no place for the packet (its edit belongs in the sidecar).
// `toolkit_step` (when set) runs on a copy the toolkit's handler wrote.
written update_embedded(const te::file_path& path, const std::function<bool(_Xmp*)>& edit, const exif_patch& patch,
                        platform::write_fs_i& fs, const legacy_edit* legacy = nullptr,
                        const handler_hook& written_hook = {}, const copy_step& toolkit_step = {});

// True when `path` is an MP3 whose ID3v2 tag is of version 2.2: its
// frames have no place for a packet, and rewriting them as a later version
// would change what other programs read of them, so its XMP goes into the
// sidecar.
bool has_id3v22_tag(const te::file_path& path);

}  // namespace prop::xmp_io
