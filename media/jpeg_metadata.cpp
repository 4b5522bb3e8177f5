// media/jpeg_metadata.cpp: finding and carrying EXIF and ICC segments.
#include "media/jpeg_metadata.h"

#include "metadata/exif_visitor.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pix {

namespace {

// Carries Exif and ICC profile segments from one JPEG into another. with_source_metadata has
// find_metadata_segments walk the source's segments and copy the matching ones whole, then splices
// those copies into the encoded bytes at the offset insertion_point gives. The functions share no
// state beyond these constants.
constexpr std::uint8_t marker_start = 0xD8;
constexpr std::uint8_t marker_scan = 0xDA;
constexpr std::uint8_t marker_app0 = 0xE0;
constexpr std::uint8_t marker_app1 = 0xE1;
constexpr std::uint8_t marker_app2 = 0xE2;
// The explicit length keeps the trailing zero bytes in the view; built from the literal alone it
// would end at the first zero, 4 bytes instead of 6.
constexpr std::string_view exif_name{"Exif\0\0", 6};
constexpr std::string_view icc_name{"ICC_PROFILE\0", 12};

bool payload_starts_with(std::span<const std::uint8_t> segment, std::string_view name)
{
    // The payload begins 4 bytes in, after the two-byte marker and two-byte length. The size test
    // comes first so that memcmp stays inside a short segment.
    return segment.size() >= 4 + name.size() && std::memcmp(segment.data() + 4, name.data(), name.size()) == 0;
}

// The offset just past the start marker and a JFIF APP0 segment, if any.
std::size_t insertion_point(std::span<const std::uint8_t> jpeg)
{
    std::size_t at = 2;
    if (jpeg.size() >= at + 4 && jpeg[at] == 0xFF && jpeg[at + 1] == marker_app0) {
        // Big-endian, counting its own two bytes but not the marker: 00 10 gives 16, so the offset
        // moves from 2 to 20.
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (length >= 2 && at + 2 + length <= jpeg.size())
            at += 2 + length;
    }
    return at;
}

}  // namespace

jpeg_metadata_segments find_metadata_segments(std::span<const std::uint8_t> source)
{
    jpeg_metadata_segments found;
    if (source.size() < 4 || source[0] != 0xFF || source[1] != marker_start)
        return found;
    std::size_t at = 2;
    while (at + 4 <= source.size()) {
        if (source[at] != 0xFF)
            break;
        const std::uint8_t marker = source[at + 1];
        // Stepping one byte lets the last FF of a run serve as the prefix of the real marker.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // D0 to D9 have no length field, and entropy-coded data follows a scan header, so the walk
        // cannot step past either.
        if (marker == marker_scan || (marker >= 0xD0 && marker <= 0xD9))
            break;
        const std::size_t length = std::size_t{source[at + 2]} << 8 | source[at + 3];
        if (length < 2 || at + 2 + length > source.size())
            break;
        const auto segment = source.subspan(at, 2 + length);
        // Only the first Exif segment is kept, while a profile may be split over several APP2
        // segments, so each of those is collected.
        if (marker == marker_app1 && found.exif.empty() && payload_starts_with(segment, exif_name))
            found.exif.assign(segment.begin(), segment.end());
        else if (marker == marker_app2 && payload_starts_with(segment, icc_name))
            found.icc.emplace_back(segment.begin(), segment.end());
        at += 2 + length;
    }
    return found;
}

te::blob with_source_metadata(const te::blob& encoded, std::span<const std::uint8_t> source, std::uint32_t width,
                              std::uint32_t height)
{
    jpeg_metadata_segments segments = find_metadata_segments(source);
    const std::span<const std::uint8_t> jpeg(encoded.data(), encoded.size());
    if ((segments.exif.empty() && segments.icc.empty()) || jpeg.size() < 2 || jpeg[0] != 0xFF
        || jpeg[1] != marker_start)
        return encoded;
    if (!segments.exif.empty()) {
        const std::span<std::uint8_t> tiff(segments.exif.data() + 4, segments.exif.size() - 4);
        prop::exif::patch_orientation_and_size(tiff, width, height);
        prop::exif::drop_thumbnail(tiff);
    }
    std::vector<std::uint8_t> out;
    const std::size_t at = insertion_point(jpeg);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), segments.exif.begin(), segments.exif.end());
    for (const auto& icc : segments.icc)
        out.insert(out.end(), icc.begin(), icc.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    te::blob result;
    result.assign(out.data(), static_cast<std::uint32_t>(out.size()));
    return result;
}

}  // namespace pix
