// media/codecs.cpp: the metadata path of the codecs, by file kind.
#include "media/codecs.h"

#include "foundation/file_path.h"
#include "media/format_readers.h"
#include "media/surface_transform.h"
#include "metadata/file_type.h"
#include "metadata/photo_reader.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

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

// A photo's embedded thumbnail made to show upright by its own orientation
// where its directory gives one, else by the photo's orientation in `set`.
// A JPEG keeps its bytes and is shown turned (nothing is decoded or
// encoded: a portrait photo costs the indexer what an upright one does);
// another picture is decoded, turned and stored again. Left as stored when
// it does not decode.
void turn_embedded_upright(pix::codecs& c, const te::file_path& path, pix::image& picture, const prop::set& set)
{
    const int own = picture.own_orientation();
    const int orientation = own != 0 ? own : set.get_int(prop::orientation, 1);
    if (orientation < 2 || orientation > 8 || !picture.is_complete()
        || te::file_type::find(path.name().c_str()).kind != te::file_kind::photo)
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
    turn_embedded_upright(*this, path, picture, set);
    return scan_outcome(read, path);
}

platform::result<void> pix::codecs::scan_metadata(const te::file_path& path, const te::file_source& file,
                                                  pix::image& picture, prop::set& set)
{
    const platform::result<void> read = te::read_file_metadata(path, file, picture, set);
    turn_embedded_upright(*this, path, picture, set);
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
