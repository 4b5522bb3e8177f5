// media/codecs.cpp: the metadata path of the codecs, by file kind.
#include "media/codecs.h"

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "metadata/media_scanner.h"
#include "metadata/photo_reader.h"
#include "media/av_format.h"
#include "media/psd_reader.h"
#include "media/raw_reader.h"

namespace {

// A thumbnail sidecar larger than this is no camera's thumbnail.
constexpr std::uint64_t max_sidecar_size = 16 * 1024 * 1024;

// The container's properties through FFmpeg, for the video and audio files
// that no reader of our own knows (Matroska, WebM, WMV, WAV, FLAC, ...).
bool scan_container(const te::file_path& path, prop::set& set)
{
    av_format format;
    if (!format.open(path))
        return false;
    format.scan_properties(set);
    return true;
}

// A Photoshop document's properties; false for any other file (and for a
// document cut short, whose properties read so far stay in `set`).
bool read_psd_properties(const te::file_source& file, prop::set& set)
{
    try {
        return psd::read_properties(file, set);
    } catch (const psd::truncated&) {
        return false;
    }
}

}  // namespace

bool codecs::scan_metadata(const te::file_path& path, pix::image& picture, prop::set& set)
{
    const te::file_kind kind = te::file_type::find(path.name().c_str()).kind;
    if (kind == te::file_kind::video || kind == te::file_kind::audio)
        return media_scanner::parse(path, picture, set) || scan_container(path, set);
    const te::file_source file(path.str());
    if (!file.is_open())
        return false;
    if (read_psd_properties(file, set))
        return true;  // a document has no embedded picture
    if (!metadata_photo::read(file, picture, set))
        return false;
    // LibRaw knows the size of the sensor picture, which a raw file's
    // directories may not give (they often describe its preview).
    if (te::file_type::find(path.name().c_str()).is_raw())
        (void)raw::read_properties(const_buffer(te::load_file(path)), set);
    // A camera's thumbnail sidecar is itself the picture.
    if (kind == te::file_kind::thumbnail_sidecar && file.size() <= max_sidecar_size) {
        const te::blob bytes = te::load_file(path);
        if (bytes.size() != 0)
            picture = pix::image(bytes);
    }
    return true;
}

void codecs::scan_photo_properties(prop::set& set, const_buffer bytes)
{
    pix::image ignored;
    (void)metadata_photo::read(te::memory_source(bytes.span()), ignored, set);
}

bool codecs::scan_photo_metadata(const_buffer bytes, pix::image& picture, prop::set& set)
{
    (void)metadata_photo::read(te::memory_source(bytes.span()), picture, set);
    return true;
}
