// self_test/media_samples.h: readings of a sample for the music, video and
// camera raw self-tests: the three ways the codecs read a file, and the
// media scanner's reading of a file on its own. Any thread.
#pragma once

#include "foundation/file_path.h"
#include "metadata/format_reader.h"
#include "metadata/property_set.h"

namespace te {

// codecs::scan_metadata of `path`.
prop::set scan_sample(const file_path& path);
// The properties codecs::thumbnail gives `path` at the thumbnail size of
// the settings after a reset (300 x 300); `has_picture` (when given) tells
// whether a non-empty picture came with them.
prop::set thumbnail_sample(const file_path& path, bool* has_picture = nullptr);
// The properties codecs::load_image gives `path`.
prop::set load_sample(const file_path& path);
// The properties `reader` (one of the media scanner's) reads from the file
// at `path`.
prop::set read_with(format_reader reader, const file_path& path);

}  // namespace te
