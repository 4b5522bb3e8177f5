// media/codecs.cpp: the metadata path of the codecs, by file kind.
#include "media/codecs.h"

#include "foundation/file_path.h"
#include "media/format_readers.h"
#include "media/surface_transform.h"
#include "metadata/file_type.h"
#include "metadata/photo_reader.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// The photo reader over bytes in memory.
void read_photo_bytes(pix::const_buffer bytes, pix::image& picture, prop::set& set)
{
    const te::memory_source source(bytes.span());
    const te::file_path no_path;
    (void)prop::photo::read(te::reader_input{source, no_path}, picture, set);
}

// A photo's embedded thumbnail that its EXIF cannot say how to turn
// (pix::image::is_doubtful) made again from the photo's own pixels, as the
// photo is shown: a reduced decode (an eighth of a camera photo's sides)
// turned upright by the photo's orientation, fitted into the square of the
// thumbnail's longer side and stored as JPEG. The photo is read through
// `file` when given, else from `path`. Empty when it does not decode.
pix::image remade_from_photo(pix::codecs& c, const te::file_path& path, const te::file_source* file,
                             const pix::image& embedded)
{
    const auto side = static_cast<int>(std::max(embedded.width(), embedded.height()));
    prop::set ignored;
    const platform::result<pix::surface> decoded =
        file ? c.thumbnail(path, *file, ignored, {side, side}) : c.thumbnail(path, ignored, {side, side});
    return decoded ? c.surface_to_image(*decoded) : pix::image();
}

// A photo's embedded thumbnail made to show upright by the photo's
// orientation in `set`; one its EXIF cannot say how to turn is made again
// from the photo (remade_from_photo). A JPEG keeps its bytes and is shown
// turned (nothing is decoded or encoded: a portrait photo costs the indexer
// what an upright one does); another picture is decoded, turned and stored
// again. Left as stored when it does not decode.
void turn_embedded_upright(pix::codecs& c, const te::file_path& path, const te::file_source* file,
                           pix::image& picture, const prop::set& set)
{
    if (!picture.is_complete() || te::file_type::find(path.name().c_str()).kind != te::file_kind::photo)
        return;
    if (picture.is_doubtful()) {
        picture = remade_from_photo(c, path, file, picture);
        return;
    }
    const int orientation = set.get_int(prop::orientation, 1);
    if (orientation < 2 || orientation > 8)
        return;
    if (picture.format() == pix::format_jpeg) {
        picture = pix::image::shown_as(picture, orientation);
        return;
    }
    const pix::surface shown = pix::upright(c.image_to_surface(picture), orientation);
    if (!shown.is_valid())
        return;
    if (pix::image turned = c.surface_to_image(shown); turned.is_complete())
        picture = std::move(turned);
}

}  // namespace

namespace {

// The outcome `read` of a metadata read of the file at `path`, its
// failure's text led by the file's name.
platform::result<void> scan_outcome(const platform::result<void>& read, const te::file_path& path)
{
    if (read)
        return {};
    return platform::result<void>::failure(read.error().error, std::string(path.name().c_str()) + ": " + read.text());
}

}  // namespace

platform::result<void> pix::codecs::scan_metadata(const te::file_path& path, pix::image& picture, prop::set& set)
{
    const platform::result<void> read = te::read_file_metadata(path, picture, set);
    turn_embedded_upright(*this, path, nullptr, picture, set);
    return scan_outcome(read, path);
}

platform::result<void> pix::codecs::scan_metadata(const te::file_path& path, const te::file_source& file,
                                                  pix::image& picture, prop::set& set)
{
    const platform::result<void> read = te::read_file_metadata(path, file, picture, set);
    turn_embedded_upright(*this, path, &file, picture, set);
    return scan_outcome(read, path);
}

void pix::codecs::scan_photo_properties(prop::set& set, pix::const_buffer bytes)
{
    pix::image ignored;
    read_photo_bytes(bytes, ignored, set);
}

pix::image pix::codecs::scan_photo_metadata(pix::const_buffer bytes, prop::set& set)
{
    pix::image picture;
    read_photo_bytes(bytes, picture, set);
    return picture;
}
