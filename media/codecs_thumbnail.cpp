// media/codecs_thumbnail.cpp: thumbnails of catalogue files by their kind.
#include "media/codecs.h"

#include "metadata/file_type.h"
#include "foundation/error_log.h"
#include "foundation/file.h"
#include "foundation/file_path.h"

namespace {

constexpr const char* thumbnail_place =
    "bool __thiscall codecs::thumbnail(const class te::file_path &,struct pix::surface &,class prop::set &,struct sizei)";

// Files of this many bytes or fewer hold no picture.
constexpr std::uint32_t min_picture_bytes = 16;

}  // namespace

bool codecs::thumbnail(const te::file_path& path, pix::surface& out, prop::set& set, sizei size)
{
    try {
        const te::file_type type = te::file_type::find(path.name().c_str());
        if (type.kind != te::file_kind::photo || type.is_raw())
            return false;
        const te::blob bytes = te::load_file(path);
        if (bytes.size() <= min_picture_bytes)
            return false;
        pix::image ignored;
        (void)scan_metadata(path, ignored, set);  // properties are what can be read; the picture decides
        return decode_to_fit(const_buffer(bytes), out, size);
    } catch (const std::exception& e) {
        te::log_exception(thumbnail_place, e);
        return false;
    }
}
