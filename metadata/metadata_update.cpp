// metadata/metadata_update.cpp: choosing the writer by file type.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "metadata/file_type.h"
#include "metadata/mp4_writer.h"

namespace prop {

namespace {

// The write into the file itself, by its type.
platform::result<xmp_io::write_notice> update_file(const te::file_path& path, const te::file_type& type,
                                                  const metadata_edits& edits, const xmp_io::write_options& options,
                                                  platform::write_fs_i& fs)
{
    if (type.is_mp4_family())
        return mp4::update(path, edits, options, fs);
    return xmp_io::update(path, edits, options, fs);
}

}  // namespace

platform::result<xmp_io::write_notice> update_metadata(const te::file_path& path, const metadata_edits& edits,
                                                       const xmp_io::write_options& options, platform::write_fs_i& fs)
{
    const te::file_type type = te::file_type::find(path.str().c_str());
    if (!(type.is_mp4_family() || type.can_embed_xmp()))
        return update_file(path, type, edits, options, fs);
    // Readers merge a sidecar's values over the file's own: an edit that
    // left the sidecar behind would still show its old tag, rating or title.
    // The sidecars go first, so that whoever reads the file again once it
    // changed finds them changed already.
    for (const te::file_path& sidecar : xmp_io::sidecars_beside(path)) {
        platform::result<xmp_io::write_notice> side = xmp_io::update_sidecar(sidecar, edits, options, fs);
        if (!side)
            return side;
    }
    return update_file(path, type, edits, options, fs);
}

}  // namespace prop
