// media/codecs.cpp: the metadata path of the codecs, by file kind.
#include "media/codecs.h"

#include "foundation/file_path.h"
#include "media/format_readers.h"
#include "metadata/photo_reader.h"

namespace {

// The photo reader over bytes in memory.
void read_photo_bytes(const_buffer bytes, pix::image& picture, prop::set& set)
{
    const te::memory_source source(bytes.span());
    const te::file_path no_path;
    (void)prop::photo::read(te::reader_input{source, no_path}, picture, set);
}

}  // namespace

bool codecs::scan_metadata(const te::file_path& path, pix::image& picture, prop::set& set)
{
    return te::read_file_metadata(path, picture, set);
}

void codecs::scan_photo_properties(prop::set& set, const_buffer bytes)
{
    pix::image ignored;
    read_photo_bytes(bytes, ignored, set);
}

bool codecs::scan_photo_metadata(const_buffer bytes, pix::image& picture, prop::set& set)
{
    read_photo_bytes(bytes, picture, set);
    return true;
}
