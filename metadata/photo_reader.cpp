// metadata/photo_reader.cpp: a photo's scan, then its EXIF, IPTC and XMP.
#include "metadata/photo_reader.h"

#include "foundation/string_pool.h"
#include "metadata/image.h"
#include "metadata/exif_orientation.h"
#include "metadata/exif_reader.h"
#include "metadata/exif_thumbnail.h"
#include "metadata/iptc_reader.h"
#include "metadata/photo_scanner.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/xmp_reader.h"

#include <cerrno>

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

// True when `inner` lies within `outer` (an EXIF thumbnail in its block).
bool is_inside(te::byte_block inner, te::byte_block outer)
{
    return !outer.empty() && inner.offset >= outer.offset && inner.offset - outer.offset <= outer.size
           && inner.size <= outer.size - (inner.offset - outer.offset);
}

}  // namespace

namespace prop::photo {

platform::result<void> read(const te::reader_input& input, pix::image& picture, prop::set& set)
{
    const te::byte_source_i& source = input.bytes;
    const photo_scanner scan(source);
    if (scan.type == pix::format_none)
        return platform::result<void>::failure(EBADMSG, "photo: the first bytes name no picture format");
    prop::set_picture_size(set, scan.width, scan.height);
    // A RIFF picture is named by its form: WebP is the one the readers know.
    const char* format = scan.webp ? "WEBP" : pix::format_name(scan.type);
    set.set_text(prop::format, str::string_pool::instance().intern_static(format));

    const te::byte_window data = te::whole(source);
    if (!scan.exif.empty())
        prop::exif::parse(data.sub(scan.exif.offset, scan.exif.size), set);
    if (!scan.iptc.empty())
        prop::iptc::parse(prop::iptc::join_app13(data, scan.iptc, max_block_size), set);
    if (const auto xmp = read_block(data, scan.xmp))
        prop::xmp_io::parse(*xmp, set);
    if (const auto thumbnail = read_block(data, scan.thumbnail)) {
        te::blob bytes;
        bytes.assign(thumbnail->data(), static_cast<std::uint32_t>(thumbnail->size()));
        picture = pix::image(std::move(bytes));
        if (scan.type == pix::format_jpeg && is_inside(scan.thumbnail, scan.exif))
            picture.set_doubtful(prop::exif::is_doubtful_thumbnail(
                prop::exif::read_orientations(data.sub(scan.exif.offset, scan.exif.size)), scan.width, scan.height,
                picture.width(), picture.height()));
    }
    return {};
}

}  // namespace prop::photo
