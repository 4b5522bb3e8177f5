// metadata/photo_scanner.cpp: format, size and metadata blocks of a photo.
#include "metadata/photo_scanner.h"

#include "metadata/exif_tags.h"
#include "metadata/tiff_header.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace prop {

namespace {

using te::byte_window;
using te::exif_tag;
using te::tiff_type;

constexpr std::uint8_t marker_sos = 0xDA;
constexpr std::uint8_t marker_eoi = 0xD9;
constexpr std::uint8_t marker_app0 = 0xE0;
constexpr std::uint8_t marker_app1 = 0xE1;
constexpr std::uint8_t marker_app13 = 0xED;
constexpr std::uint8_t marker_app14 = 0xEE;
constexpr std::uint8_t jfxx_jpeg_thumbnail = 0x10;

// More APP13 segments than any writer splits its resources into; a crafted
// file of tiny segments cannot grow the list beyond this.
constexpr std::size_t max_app13_segments = 256;

// The namespace identifier that opens the XMP packet of a JPEG APP1 segment.
constexpr char xmp_app1_signature[] = "http://ns.adobe.com/xap/1.0/\0";

// The start-of-frame codes. 0xC4, 0xC8 and 0xCC lie in the same range but mark Huffman tables, a
// reserved code and arithmetic coding conditions; their bytes must not be read as a picture size.
bool is_frame_marker(std::uint8_t m)
{
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB)
        || (m >= 0xCD && m <= 0xCF);
}

// True for the markers of segments that carry no part of the coded
// picture: APP0..APP15 and comments.
bool is_app_or_comment(std::uint8_t m)
{
    return (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
}

// True when `count` bytes at `offset` lie in `data` and begin with a known
// picture format.
bool is_picture_at(const byte_window& data, std::uint64_t offset, std::uint64_t count)
{
    std::array<std::uint8_t, 2> head{};
    // Offset 0 stands for a missing tag, since a TIFF header lies there. The whole range is
    // checked, so a thumbnail with its end cut off is refused even if its first bytes are
    // readable.
    return offset != 0 && count >= head.size() && data.contains(offset, count)
        && data.read(offset, head) && pix::detect_format(head) != pix::format_none;
}

// True when a directory may start at `offset`: before the last 12 bytes.
bool directory_fits(const byte_window& tiff, std::uint64_t offset)
{
    // The length test comes first because the unsigned subtraction would wrap for a shorter block.
    // With 100 bytes, offset 87 passes and 88 does not.
    return tiff.length > 12 && offset < tiff.length - 12;
}

// The offset of IFD1 (the directory after IFD0 at `ifd0`); none when it is
// 0, unreadable, or does not lie before the last 12 bytes.
std::optional<std::uint64_t> second_directory(const te::tiff_walk& walk, std::uint64_t ifd0)
{
    if (!directory_fits(walk.tiff(), ifd0))
        return std::nullopt;
    const auto next = walk.next_directory(ifd0);
    if (!next || !directory_fits(walk.tiff(), *next))
        return std::nullopt;
    return next;
}

// The offset just past the data sub-blocks (size byte, bytes; size 0 ends)
// that start at `pos`; the end of the data when they run past it.
std::uint64_t skip_gif_sub_blocks(const byte_window& data, std::uint64_t pos)
{
    for (;;) {
        const auto size = data.u8(pos);
        if (!size)
            return data.length;
        // Even an empty block advances by its size byte, so the loop cannot stand still: 02 xx xx
        // 00 at 50 moves to 53 and returns 54.
        pos += 1 + std::uint64_t{*size};
        if (*size == 0)
            return pos;
    }
}

// The offset of the first 0xFF byte at or after `pos`, or the end of the data.
std::uint64_t find_ff(const byte_window& data, std::uint64_t pos)
{
    std::array<std::uint8_t, 4096> chunk{};
    while (pos < data.length) {
        const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), data.length - pos);
        const std::span<std::uint8_t> part(chunk.data(), n);
        if (!data.read(pos, part))
            return data.length;
        const auto found = std::find(part.begin(), part.end(), 0xFF);
        if (found != part.end())
            return pos + static_cast<std::uint64_t>(found - part.begin());
        pos += n;
    }
    return data.length;
}

std::uint64_t gif_colour_table_size(std::uint8_t flags)
{
    // Bit 7 says a table is present, the low three bits give its size. Flags 0xF7 mean 2 << 7 =
    // 256 colours of three bytes, 768 in all.
    return (flags & 0x80) ? 3 * (std::uint64_t{2} << (flags & 7)) : 0;
}

// A 24-bit little-endian number at `offset`.
std::optional<std::uint32_t> u24le(const byte_window& data, std::uint64_t offset)
{
    std::array<std::uint8_t, 3> b{};
    if (!data.read(offset, b))
        return std::nullopt;
    return std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
}

// The picture size in the first chunk of a WebP file, whose payload is
// `chunk` (little-endian): a lossy frame header ("VP8 "), a lossless header
// ("VP8L") or the canvas of an extended file ("VP8X").
std::optional<std::pair<std::uint32_t, std::uint32_t>> webp_size(std::uint32_t type, const byte_window& chunk)
{
    static constexpr std::uint8_t lossy_start_code[] = {0x9D, 0x01, 0x2A};
    switch (type) {
    case te::fourcc("VP8 "): {
        // A lossy key frame has a 3-byte tag, the start code, then two 16-bit fields. Their low 14
        // bits are the size; the top two are a scaling hint and are masked off below.
        const auto width = chunk.u16(6);
        const auto height = chunk.u16(8);
        if (!chunk.matches(3, lossy_start_code) || !width || !height)
            return std::nullopt;
        return std::pair{*width & 0x3FFFu, *height & 0x3FFFu};
    }
    case te::fourcc("VP8L"): {
        const auto bits = chunk.u32(1);
        if (chunk.u8(0) != std::uint8_t{0x2F} || !bits)
            return std::nullopt;
        // Both sizes are stored less one in 14 bits each, width lowest. 0x010DC77F holds 1919 and
        // 1079, which gives 1920 x 1080.
        return std::pair{(*bits & 0x3FFF) + 1, (*bits >> 14 & 0x3FFF) + 1};
    }
    case te::fourcc("VP8X"): {
        const auto width = u24le(chunk, 4);
        const auto height = u24le(chunk, 7);
        if (!width || !height)
            return std::nullopt;
        return std::pair{*width + 1, *height + 1};
    }
    default: return std::nullopt;
    }
}

}  // namespace

// The memory source is a temporary that lives until the delegated constructor returns. That is
// long enough: the whole scan runs inside it, and the blocks are kept as offsets, not pointers.
photo_scanner::photo_scanner(std::span<const std::uint8_t> bytes)
    : photo_scanner(te::memory_source(bytes))
{
}

photo_scanner::photo_scanner(const te::byte_source_i& source)
{
    if (source.size() <= 16)
        return;
    scan(te::whole(source));
}

void photo_scanner::scan(const te::byte_window& data)
{
    std::array<std::uint8_t, 2> head{};
    if (!data.read(0, head))
        return;
    // Two bytes only choose the scanner. The JPEG, PNG and GIF scanners test a third byte before
    // they set type, so a file that merely starts with "GI" leaves it as it was; the others set it
    // at once.
    switch (pix::detect_format(head)) {
    case pix::format_jpeg: scan_jpeg(data); break;
    case pix::format_bmp: scan_bmp(data); break;
    case pix::format_png: scan_png(data); break;
    case pix::format_tiff: scan_tiff(data); break;
    case pix::format_gif: scan_gif(data); break;
    case pix::format_riff: scan_riff(data); break;
    case pix::format_none: break;
    }
}

void photo_scanner::scan_jpeg(const te::byte_window& bytes)
{
    static constexpr std::uint8_t soi[] = {0xFF, 0xD8, 0xFF};
    if (!bytes.matches(0, soi))
        return;
    type = pix::format_jpeg;
    byte_window data = bytes;
    data.big_endian = true;
    std::uint64_t p = 2;
    while (p < data.length && data.length - p > 2) {
        const auto c = data.u8(p);
        if (!c)
            break;
        // Here p is at the marker itself. It is accepted when it is APP0 or when the next byte,
        // the high byte of the length, is 0, as in segments shorter than 256 bytes. Stepping back
        // puts the marker at p + 1 again; p starts at 2, so it stays above 0.
        if (*c != 0xFF) {
            // A segment whose 0xFF is missing: read it as if it began a byte earlier.
            if (*c != marker_app0 && data.u8(p + 1) != std::uint8_t{0})
                break;
            --p;
        }
        const auto marker = data.u8(p + 1);
        // Keeps the place of the first marker that is neither APPn nor a comment. It stands before
        // the break so that a start of scan counts too; 0 can mean "not found yet" because p is at
        // least 1.
        if (marker && coded_picture == 0 && !is_app_or_comment(*marker))
            coded_picture = p;
        if (!marker || *marker == marker_sos || *marker == marker_eoi)
            break;
        // The length counts its own two bytes but not the marker: at p = 2 a length of 16 puts the
        // next segment at 20. Even a length of 0 moves p on, so the loop ends.
        const auto length = data.u16(p + 2);
        if (!length || !data.contains(p, 2 + std::uint64_t{*length}))
            break;
        scan_jpeg_segment(data, *marker, p, *length);
        p += 2 + std::uint64_t{*length};
    }
}

void photo_scanner::scan_jpeg_segment(const te::byte_window& data, std::uint8_t marker, std::uint64_t p,
                                      std::uint64_t length)
{
    if (length < 2)
        return;
    const std::uint64_t payload = p + 4;
    const std::uint64_t payload_size = length - 2;
    const byte_window segment = data.sub(payload, payload_size);
    if (is_frame_marker(marker)) {
        // Precision, height, width, component count: 08 04 38 07 80 03 gives 8 bits, 1080 high,
        // 1920 wide, 3 components. A field missing from a short segment keeps its former value.
        bits = segment.u8(0).value_or(bits);
        height = segment.u16(1).value_or(height);
        width = segment.u16(3).value_or(width);
        components = segment.u8(5).value_or(components);
        frame = marker;
    } else if (marker == marker_app0 && segment.matches(0, te::literal_bytes("JFXX\0"))) {
        // JFIF extension: a JPEG-coded thumbnail follows the identifier and
        // its one-byte extension code; other codes hold raw pixels.
        if (segment.u8(5) == jfxx_jpeg_thumbnail && is_picture_at(segment, 6, payload_size - 6))
            thumbnail = {payload + 6, payload_size - 6};
    } else if (marker == marker_app1 && length > 4 && segment.matches(0, te::literal_bytes("Exif"))) {
        // Must be set before the call, since find_exif_thumbnail reads the member. The block still
        // begins with its identifier.
        exif = {payload, payload_size};
        find_exif_thumbnail(data);
    } else if (marker == marker_app1 && length > 29 && segment.matches(0, te::literal_bytes(xmp_app1_signature))) {
        xmp = {payload, payload_size};
    } else if (marker == marker_app14 && segment.matches(0, te::literal_bytes("Adobe"))) {
        adobe = true;
    } else if (marker == marker_app13 && iptc.size() < max_app13_segments) {
        // Resources may be split over several segments, so they are kept in file order for the
        // photo reader to join.
        iptc.push_back({payload, payload_size});
    }
}

void photo_scanner::find_exif_thumbnail(const te::byte_window& data)
{
    if (exif.size <= 16)
        return;
    const auto tiff = te::open_tiff(data.sub(exif.offset, exif.size));
    if (!tiff)
        return;
    te::tiff_walk walk(*tiff);
    const auto ifd0 = tiff->u32(4);
    const auto ifd1 = ifd0 ? second_directory(walk, *ifd0) : std::nullopt;
    if (!ifd1)
        return;
    // Both stay 0 when their tag is missing, and is_picture_at then refuses the thumbnail.
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    (void)walk.read_directory(*ifd1, [&](const te::tiff_entry& e) {
        if (e.tag == exif_tag::thumbnail_offset)
            offset = tiff->u32(e.offset + 8).value_or(0);
        else if (e.tag == exif_tag::thumbnail_length)
            count = tiff->u32(e.offset + 8).value_or(0);
    });
    // Offsets in the directory count from the TIFF header; adding the base makes them file offsets
    // like those of the other blocks. With a base of 30, offset 200 becomes 230.
    if (is_picture_at(*tiff, offset, count))
        thumbnail = {tiff->base + offset, count};
}

void photo_scanner::scan_bmp(const te::byte_window& data)
{
    type = pix::format_bmp;
    // A negative height marks a bitmap stored top row first: 0xFFFFFC18 is -1000 and yields 1000.
    // llabs works on 64 bits, so even the lowest 32-bit number has a magnitude.
    const auto magnitude = [](std::optional<std::uint32_t> v) {
        return static_cast<std::uint32_t>(std::llabs(static_cast<std::int32_t>(v.value_or(0))));
    };
    width = magnitude(data.u32(18));
    height = magnitude(data.u32(22));
    bits = data.u16(28).value_or(0);
}

void photo_scanner::scan_png(const te::byte_window& bytes)
{
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N'};
    if (!bytes.matches(0, signature))
        return;
    type = pix::format_png;
    byte_window data = bytes;
    data.big_endian = true;
    // The bytes before the packet: the keyword with its NUL (18), the compression flag and method
    // (2), and the NULs of an empty language tag and an empty translated keyword (2).
    static constexpr std::uint64_t itxt_header = 22;
    std::uint64_t pos = 8;
    while (pos < data.length && data.length - pos > 16) {
        const auto length = data.u32(pos);
        // Length, type and CRC add 12 bytes to the data: an IHDR at 8 with 13 bytes of data ends
        // at 33.
        if (!length || !data.contains(pos, 12 + std::uint64_t{*length}))
            break;
        const std::uint64_t chunk = pos + 8;
        if (data.matches(pos + 4, te::literal_bytes("IHDR")) && *length >= 8) {
            width = data.u32(chunk).value_or(width);
            height = data.u32(chunk + 4).value_or(height);
        } else if (data.matches(pos + 4, te::literal_bytes("iTXt")) && *length > itxt_header
                   && data.matches(chunk, te::literal_bytes("XML:com.adobe.xmp\0"))) {
            xmp = {chunk + itxt_header, *length - itxt_header};
        }
        pos += std::uint64_t{*length} + 12;
    }
}

void photo_scanner::scan_tiff(const te::byte_window& data)
{
    type = pix::format_tiff;
    const auto tiff = te::open_tiff(data);
    if (!tiff)
        return;
    const auto ifd0 = tiff->u32(4);
    if (!ifd0 || !directory_fits(*tiff, *ifd0))
        return;
    te::tiff_walk walk(*tiff);
    const auto ifd1 = second_directory(walk, *ifd0);
    // IFD1 comes last so that its thumbnail replaces one found in IFD0.
    for (const auto offset : {std::optional<std::uint64_t>(*ifd0), ifd1}) {
        if (!offset)
            continue;
        // Fresh for each directory, so that an offset from one is not paired with a length from
        // the other.
        te::byte_block candidate;
        (void)walk.read_directory(*offset, [&](const te::tiff_entry& e) { scan_tiff_entry(*tiff, e, candidate); });
        if (candidate.size > 16 && is_picture_at(*tiff, candidate.offset, candidate.size))
            thumbnail = {tiff->base + candidate.offset, candidate.size};
    }
    // The EXIF tags hang off the TIFF's own directories, so the block is everything from the
    // header on. It stays empty when IFD0 is out of range.
    exif = {tiff->base, tiff->length};
}

void photo_scanner::scan_tiff_entry(const te::byte_window& tiff, const te::tiff_entry& e, te::byte_block& candidate)
{
    const std::uint64_t value_at = e.offset + 8;
    // A SHORT fills only the first two bytes of the value field; read as 32 bits in a big-endian
    // file, 1920 would become 0x07800000. Other types give none, and the former size stays.
    const auto number = [&]() -> std::optional<std::uint32_t> {
        if (e.type == tiff_type::short_int)
            return tiff.u16(value_at);
        if (e.type == tiff_type::long_int)
            return tiff.u32(value_at);
        return std::nullopt;
    };
    switch (e.tag) {
    case exif_tag::image_width: width = number().value_or(width); break;
    case exif_tag::image_length: height = number().value_or(height); break;
    case exif_tag::thumbnail_offset: candidate.offset = tiff.u32(value_at).value_or(0); break;
    case exif_tag::thumbnail_length: candidate.size = tiff.u32(value_at).value_or(0); break;
    case exif_tag::xmp: {
        const auto packet = tiff.u32(value_at);
        if (packet && e.count != 0 && tiff.contains(*packet, e.count))
            xmp = {tiff.base + *packet, e.count};
        break;
    }
    case exif_tag::iptc:
    case exif_tag::photoshop_resources: {
        // The IPTC block itself wins over the copy in the Photoshop
        // resources: readers take that one first.
        const std::uint64_t size = std::uint64_t{e.count} * te::tiff_type_size(e.type);
        const auto at = tiff.u32(value_at);
        const bool own = e.tag == exif_tag::iptc;
        // Values of up to 4 bytes sit in the entry itself, where the field is no offset, so they
        // are passed over. The size is a 64-bit product (50 LONGs are 200 bytes), so a huge count
        // cannot wrap.
        if (size > 4 && at && tiff.contains(*at, size) && (own || iptc.empty()))
            iptc.assign(1, te::byte_block{tiff.base + *at, size});
        break;
    }
    default: break;
    }
}

void photo_scanner::scan_gif(const te::byte_window& data)
{
    if (!data.matches(0, te::literal_bytes("GIF")))
        return;
    type = pix::format_gif;
    width = data.u16(6).value_or(0);
    height = data.u16(8).value_or(0);
    std::uint64_t pos = 13 + gif_colour_table_size(data.u8(10).value_or(0));
    while (pos < data.length) {
        const auto introducer = data.u8(pos);
        if (introducer == std::uint8_t{','}) {
            pos += 10 + gif_colour_table_size(data.u8(pos + 9).value_or(0));
            pos = skip_gif_sub_blocks(data, pos + 1);  // after the LZW code size
        } else if (introducer == std::uint8_t{'!'}) {
            const bool xmp_extension = data.u8(pos + 1) == std::uint8_t{0xFF} && data.u8(pos + 2) == std::uint8_t{11}
                && data.matches(pos + 3, te::literal_bytes("XMP DataXMP"));
            if (!xmp_extension) {
                pos = skip_gif_sub_blocks(data, pos + 2);
                continue;
            }
            // The packet follows 14 bytes of introducer, label, size and identifier, and is stored
            // raw, without sub-block sizes. UTF-8 text holds no 0xFF, so the first one found lies
            // behind the packet.
            const std::uint64_t start = pos + 14;
            const std::uint64_t end = find_ff(data, start);
            // When start lies past the data, find_ff returns the smaller data length, and the
            // subtraction would wrap.
            if (end > start)
                xmp = {start, end - start};
            // The next round meets 0xFF or the end of the data, so the scan stops after the
            // packet.
            pos = end;
        } else {
            break;  // another byte, or unreadable
        }
    }
}

void photo_scanner::scan_riff(const te::byte_window& data)
{
    type = pix::format_riff;
    static constexpr std::uint64_t first_chunk = 12;
    static constexpr std::uint64_t first_payload = first_chunk + 8;
    // type is already set, so another RIFF form is still reported as RIFF, without a size. The
    // length test also keeps the subtraction below from wrapping.
    if (data.length <= first_payload || !data.matches(8, te::literal_bytes("WEBP")))
        return;
    webp = true;
    const auto chunk = data.code(first_chunk);
    const auto size = chunk ? webp_size(*chunk, data.sub(first_payload, data.length - first_payload)) : std::nullopt;
    if (!size)
        return;
    width = size->first;
    height = size->second;
}

}  // namespace prop
