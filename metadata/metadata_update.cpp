// metadata/metadata_update.cpp: choosing the writer by file type.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "metadata/file_type.h"
#include "metadata/mp4_writer.h"

namespace prop {

xmp_io::write_result update_metadata(const te::file_path& path, const metadata_edits& edits,
                                     const xmp_io::write_options& options, platform::write_fs_i& fs)
{
    if (te::file_type::find(path.str().c_str()).is_mp4_family())
        return mp4::update(path, edits, options, fs);
    return xmp_io::update(path, edits, options, fs);
}

}  // namespace prop
