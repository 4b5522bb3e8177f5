// metadata/xmp_sidecar.h: ".xmp" sidecar files, read and written whole.
// Any thread once the toolkit is initialised, one call per sidecar.
#pragma once

#include "metadata/xmp_write_support.h"
#include "platform/write_fs.h"

#include <string>

namespace prop::xmp_io {

// The sidecar's present packet into `xmp`: empty for a missing or empty
// file; a failure with the reason when it exists but cannot be read (EIO),
// is too large (EFBIG) or cannot be parsed (EBADMSG).
platform::result<void> load_sidecar(const std::string& path, _Xmp* xmp);

// Writes `edits` into the sidecar file `sidecar` itself (a missing or
// empty one starts empty), serialised without the packet wrapper. Fails,
// the sidecar unchanged, when it is read-only, cannot be loaded or written.
written write_sidecar(const std::string& sidecar, const metadata_edits& edits, const write_options& options,
                      platform::write_fs_i& fs);

}  // namespace prop::xmp_io
