// media/codecs.cpp: the metadata path of the codecs, by file kind.
#include "media/codecs.h"

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/string_pool.h"
#include "metadata/exif_reader.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "metadata/iptc_reader.h"
#include "metadata/media_scanner.h"
#include "metadata/photo_scanner.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/xmp_files.h"
#include "metadata/xmp_reader.h"
#include "media/av_format.h"

namespace {

// Metadata blocks larger than this are not read (an APP segment holds at most
// 64 KiB; TIFF and PNG blocks are rarely more than a few hundred KiB).
constexpr std::uint64_t max_block_size = 16 * 1024 * 1024;

std::optional<std::vector<std::uint8_t>> read_block(const te::byte_window& data, te::byte_block block)
{
    if (block.empty())
        return std::nullopt;
    return data.bytes(block.offset, block.size, max_block_size);
}

// A thumbnail sidecar larger than this is no camera's thumbnail.
constexpr std::uint64_t max_sidecar_size = 16 * 1024 * 1024;

// The photo path: scanner, then EXIF, IPTC and XMP. False when the bytes are
// of no photo format.
bool scan_photo(const te::byte_source_i& file, pix::image& picture, prop::set& set)
{
    const photo_scanner scan(file);
    if (scan.type == pix::format_none)
        return false;
    set.set_pair(prop::dimensions, static_cast<int>(scan.width), static_cast<int>(scan.height));
    set.set_real(prop::megapixels, static_cast<float>(static_cast<double>(scan.width) * scan.height / 1048576.0));
    set.set_text(prop::format, str::string_pool::instance().intern_static(pix::format_name(scan.type)));

    const te::byte_window data = te::whole(file);
    if (!scan.exif.empty())
        metadata_exif::parse(data.sub(scan.exif.offset, scan.exif.size), set);
    if (const auto iptc = read_block(data, scan.iptc))
        metadata_iptc::parse(*iptc, set);
    if (const auto xmp = read_block(data, scan.xmp))
        metadata_xmp::parse(set, *xmp);
    if (const auto thumbnail = read_block(data, scan.thumbnail)) {
        te::blob bytes;
        bytes.assign(thumbnail->data(), static_cast<std::uint32_t>(thumbnail->size()));
        picture = pix::image(std::move(bytes));
    }
    return true;
}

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

}  // namespace

bool codecs::scan_metadata(const te::file_path& path, pix::image& picture, prop::set& set)
{
    const te::file_kind kind = te::file_type::find(path.name().c_str()).kind;
    if (kind == te::file_kind::video || kind == te::file_kind::audio)
        return media_scanner::parse(path, picture, set) || scan_container(path, set);
    const te::file_source file(path.str());
    if (!file.is_open())
        return false;
    if (!scan_photo(file, picture, set))
        return false;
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
    (void)scan_photo(te::memory_source(bytes.span()), ignored, set);
}

bool codecs::scan_photo_metadata(const_buffer bytes, pix::image& picture, prop::set& set)
{
    (void)scan_photo(te::memory_source(bytes.span()), picture, set);
    return true;
}
