/*
 * Reads one sample file through the codecs or through a single format reader, and hands back the
 * properties found. Each helper builds its own reader or source and an empty property set, so
 * nothing carries over from one call to the next. Apart from the picture of the thumbnail, the
 * outcome of a read is dropped: callers judge it by the properties alone.
 */
#include "self_test/media_samples.h"

#include "media/codecs.h"
#include "media/surface.h"
#include "metadata/file_source.h"
#include "metadata/image.h"
#include "shell/settings_values.h"

namespace te {

prop::set scan_sample(const file_path& path)
{
    pix::codecs reader;
    pix::image picture;
    prop::set properties;
    (void)reader.scan_metadata(path, picture, properties);
    return properties;
}

prop::set thumbnail_sample(const file_path& path, bool* has_picture)
{
    const settings defaults;
    const pix::sizei size{defaults.thumbnail_width.load(), defaults.thumbnail_height.load()};
    pix::codecs reader;
    prop::set properties;
    const auto picture = reader.thumbnail(path, properties, size);
    // `picture` is tested before it is dereferenced; a zero width or height counts as no picture.
    if (has_picture)
        *has_picture = picture && picture->width > 0 && picture->height > 0 && picture->is_valid();
    return properties;
}

prop::set load_sample(const file_path& path)
{
    pix::codecs reader;
    prop::set properties;
    (void)reader.load_image(path, properties);
    return properties;
}

prop::set read_with(format_reader reader, const file_path& path)
{
    const file_source source(path.str());
    pix::image cover;
    prop::set properties;
    // A file that does not open gives an empty set, and `reader` is not called.
    if (source.is_open())
        (void)reader(reader_input{source, path}, cover, properties);
    return properties;
}

}  // namespace te
