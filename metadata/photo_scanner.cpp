// metadata/photo_scanner.cpp: format, size and metadata blocks of a photo.
#include "metadata/photo_scanner.h"

#include "metadata/tiff_header.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using te::byte_window;

constexpr std::uint8_t marker_sos = 0xDA;
constexpr std::uint8_t marker_eoi = 0xD9;
constexpr std::uint8_t marker_app0 = 0xE0;
constexpr std::uint8_t marker_app1 = 0xE1;
constexpr std::uint8_t marker_app13 = 0xED;
constexpr std::uint8_t jfxx_jpeg_thumbnail = 0x10;

constexpr std::uint16_t tag_image_width = 256;
constexpr std::uint16_t tag_image_length = 257;
constexpr std::uint16_t tag_thumbnail_offset = 513;
constexpr std::uint16_t tag_thumbnail_length = 514;
constexpr std::uint16_t tag_xmp = 700;
constexpr std::uint16_t type_short = 3;
constexpr std::uint16_t type_long = 4;

// The namespace identifier that opens the XMP packet of a JPEG APP1 segment.
constexpr char xmp_app1_signature[] = "http://ns.adobe.com/xap/1.0/\0";

bool is_frame_marker(std::uint8_t m)
{
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB)
        || (m >= 0xCD && m <= 0xCF);
}

// True when `count` bytes at `offset` lie in `data` and begin with a known
// picture format.
bool is_picture_at(const byte_window& data, std::uint64_t offset, std::uint64_t count)
{
    std::array<std::uint8_t, 2> head{};
    return offset != 0 && count >= head.size() && data.contains(offset, count)
        && data.read(offset, head) && pix::detect_format(head) != pix::format_none;
}

// True when a directory may start at `offset`: before the last 12 bytes.
bool directory_fits(const byte_window& tiff, std::uint64_t offset)
{
    return tiff.length > 12 && offset < tiff.length - 12;
}

// Calls `entry(tag, type, count, entry_offset)` for each entry of the
// directory at `offset` whose 12 bytes lie in `tiff`; returns the offset of the
// next-directory number after the entries, none when the count is unreadable.
template <class Fn>
std::optional<std::uint64_t> for_each_entry(const byte_window& tiff, std::uint64_t offset, Fn&& entry)
{
    if (!directory_fits(tiff, offset))
        return std::nullopt;
    const auto count = tiff.u16(offset);
    if (!count)
        return std::nullopt;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t at = offset + 2 + 12 * i;
        if (!tiff.contains(at, 12))
            break;
        entry(*tiff.u16(at), *tiff.u16(at + 2), *tiff.u32(at + 4), at);
    }
    return offset + 2 + 12 * std::uint64_t{*count};
}

// The offset of the directory that follows the one at `offset`; none when it
// is 0, unreadable, or does not lie before the last 12 bytes.
std::optional<std::uint64_t> next_directory(const byte_window& tiff, std::uint64_t offset)
{
    const auto after = for_each_entry(tiff, offset, [](auto...) {});
    if (!after)
        return std::nullopt;
    const auto next = tiff.u32(*after);
    if (!next || *next == 0 || !directory_fits(tiff, *next))
        return std::nullopt;
    return *next;
}

// The offset just past the data sub-blocks (size byte, bytes; size 0 ends)
// that start at `pos`; the end of the data when they run past it.
std::uint64_t skip_gif_sub_blocks(const byte_window& data, std::uint64_t pos)
{
    for (;;) {
        const auto size = data.u8(pos);
        if (!size)
            return data.length;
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
    return (flags & 0x80) ? 3 * (std::uint64_t{2} << (flags & 7)) : 0;
}

}  // namespace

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
        const std::uint8_t c = *data.u8(p);
        if (c != 0xFF) {
            // A segment whose 0xFF is missing: read it as if it began a byte earlier.
            if (c != marker_app0 && data.u8(p + 1) != std::uint8_t{0})
                break;
            --p;
        }
        const std::uint8_t marker = *data.u8(p + 1);
        if (marker == marker_sos || marker == marker_eoi)
            break;
        const auto length = data.u16(p + 2);
        if (!length || !data.contains(p, 2 + std::uint64_t{*length}))
            break;
        scan_jpeg_segment(data, marker, p, *length);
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
        bits = segment.u8(0).value_or(bits);
        height = segment.u16(1).value_or(height);
        width = segment.u16(3).value_or(width);
        components = segment.u8(5).value_or(components);
    } else if (marker == marker_app0 && segment.matches(0, te::literal_bytes("JFXX\0"))) {
        // JFIF extension: a JPEG-coded thumbnail follows the identifier and
        // its one-byte extension code; other codes hold raw pixels.
        if (segment.u8(5) == jfxx_jpeg_thumbnail && is_picture_at(segment, 6, payload_size - 6))
            thumbnail = {payload + 6, payload_size - 6};
    } else if (marker == marker_app1 && length > 4 && segment.matches(0, te::literal_bytes("Exif"))) {
        exif = {payload, payload_size};
        find_exif_thumbnail(data);
    } else if (marker == marker_app1 && length > 29 && segment.matches(0, te::literal_bytes(xmp_app1_signature))) {
        xmp = {payload, payload_size};
    } else if (marker == marker_app13) {
        iptc = {payload, payload_size};
    }
}

void photo_scanner::find_exif_thumbnail(const te::byte_window& data)
{
    if (exif.size <= 16)
        return;
    const auto tiff = te::open_tiff(data.sub(exif.offset, exif.size));
    if (!tiff)
        return;
    const auto ifd0 = tiff->u32(4);
    const auto ifd1 = ifd0 ? next_directory(*tiff, *ifd0) : std::nullopt;
    if (!ifd1)
        return;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    for_each_entry(*tiff, *ifd1, [&](std::uint16_t tag, std::uint16_t, std::uint32_t, std::uint64_t at) {
        if (tag == tag_thumbnail_offset)
            offset = *tiff->u32(at + 8);
        else if (tag == tag_thumbnail_length)
            count = *tiff->u32(at + 8);
    });
    if (is_picture_at(*tiff, offset, count))
        thumbnail = {tiff->base + offset, count};
}

void photo_scanner::scan_bmp(const te::byte_window& data)
{
    type = pix::format_bmp;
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
    static constexpr std::uint64_t itxt_header = 22;
    std::uint64_t pos = 8;
    while (pos < data.length && data.length - pos > 16) {
        const std::uint64_t length = *data.u32(pos);
        if (!data.contains(pos, 12 + length))
            break;
        const std::uint64_t chunk = pos + 8;
        if (data.matches(pos + 4, te::literal_bytes("IHDR")) && length >= 8) {
            width = *data.u32(chunk);
            height = *data.u32(chunk + 4);
        } else if (data.matches(pos + 4, te::literal_bytes("iTXt")) && length > itxt_header
                   && data.matches(chunk, te::literal_bytes("XML:com.adobe.xmp\0"))) {
            xmp = {chunk + itxt_header, length - itxt_header};
        }
        pos += length + 12;
    }
}

void photo_scanner::scan_tiff(const te::byte_window& data)
{
    type = pix::format_tiff;
    const auto tiff = te::open_tiff(data);
    if (!tiff)
        return;
    const auto ifd0 = tiff->u32(4);
    if (!ifd0)
        return;
    scan_tiff_directory(*tiff, *ifd0);
    if (const auto ifd1 = next_directory(*tiff, *ifd0))
        scan_tiff_directory(*tiff, *ifd1);
    exif = {tiff->base, tiff->length};
}

void photo_scanner::scan_tiff_directory(const te::byte_window& tiff, std::uint64_t offset)
{
    std::uint64_t thumb_offset = 0;
    std::uint64_t thumb_size = 0;
    for_each_entry(tiff, offset, [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint64_t at) {
        const std::uint64_t value_at = at + 8;
        const auto number = [&]() -> std::optional<std::uint32_t> {
            if (type == type_short)
                return tiff.u16(value_at);
            if (type == type_long)
                return tiff.u32(value_at);
            return std::nullopt;
        };
        switch (tag) {
        case tag_image_width: width = number().value_or(width); break;
        case tag_image_length: height = number().value_or(height); break;
        case tag_thumbnail_offset: thumb_offset = *tiff.u32(value_at); break;
        case tag_thumbnail_length: thumb_size = *tiff.u32(value_at); break;
        case tag_xmp: {
            const std::uint64_t packet = *tiff.u32(value_at);
            if (count != 0 && tiff.contains(packet, count))
                xmp = {tiff.base + packet, count};
            break;
        }
        default: break;
        }
    });
    if (thumb_size > 16 && is_picture_at(tiff, thumb_offset, thumb_size))
        thumbnail = {tiff.base + thumb_offset, thumb_size};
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
        const std::uint8_t introducer = *data.u8(pos);
        if (introducer == ',') {
            pos += 10 + gif_colour_table_size(data.u8(pos + 9).value_or(0));
            pos = skip_gif_sub_blocks(data, pos + 1);  // after the LZW code size
        } else if (introducer == '!') {
            const bool xmp_extension = data.u8(pos + 1) == std::uint8_t{0xFF} && data.u8(pos + 2) == std::uint8_t{11}
                && data.matches(pos + 3, te::literal_bytes("XMP DataXMP"));
            if (!xmp_extension) {
                pos = skip_gif_sub_blocks(data, pos + 2);
                continue;
            }
            const std::uint64_t start = pos + 14;
            const std::uint64_t end = find_ff(data, start);
            if (end > start)
                xmp = {start, end - start};
            pos = end;
        } else {
            break;
        }
    }
}

void photo_scanner::scan_riff(const te::byte_window& data)
{
    type = pix::format_riff;
    if (data.length <= 30)
        return;
    width = data.u16(26).value_or(0) & 0x3FFF;
    height = data.u16(28).value_or(0) & 0x3FFF;
}
