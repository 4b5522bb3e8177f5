/*
 * Hands the edits for one file to the MP4 writer or the XMP writer, by the type found from its
 * name; unlike update_metadata, it makes no separate pass over sidecars first.
 */
#include "metadata/metadata_writer.h"

#include "foundation/file_path.h"
#include "metadata/file_type.h"
#include "metadata/mp4_writer.h"

namespace prop {

xmp_io::write_result write_edits(const te::file_path& path, const metadata_edits& edits,
                                 const xmp_io::write_options& options, platform::write_fs_i& fs)
{
    if (te::file_type::find(path.name().c_str()).is_mp4_family())
        return mp4::update(path, edits, options, fs);
    return xmp_io::update(path, edits, options, fs);
}

}  // namespace prop
