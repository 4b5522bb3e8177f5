// metadata/xmp_placement.cpp: XMP packets found and replaced in JPEG and
// classic TIFF bytes.
#include "metadata/xmp_placement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace prop::xmp_io {

namespace {

constexpr std::string_view main_name{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view extended_name{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view exif_name{"Exif\0\0", 6};
constexpr std::size_t max_segment_payload = 65535 - 2;
constexpr std::uint16_t xmp_tag = 700;
constexpr std::uint16_t type_byte = 1;
constexpr std::uint16_t type_undefined = 7;
// A first directory with more entries than this is no real file's.
constexpr std::uint32_t max_entries = 4096;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view name)
{
    return bytes.size() >= name.size() && std::memcmp(bytes.data(), name.data(), name.size()) == 0;
}

// One marker segment before the first scan: its marker, where it starts
// (at the 0xFF) and its payload (after the length).
struct segment {
    std::uint8_t marker = 0;
    std::size_t at = 0;
    std::span<const std::uint8_t> payload;
    std::size_t end() const { return at + 4 + payload.size(); }
};

// The segments between the start marker and the first scan; none when
// the bytes are no JPEG or a segment runs past the end.
std::optional<std::vector<segment>> walk_segments(std::span<const std::uint8_t> jpeg)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return std::nullopt;
    std::vector<segment> found;
    std::size_t at = 2;
    for (;;) {
        if (at + 4 > jpeg.size() || jpeg[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xDA)  // the first scan: what follows is picture data
            return found;
        if (marker == 0xFF || marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return std::nullopt;  // fill bytes or markers without length are no file this writes
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            return std::nullopt;
        found.push_back({marker, at, jpeg.subspan(at + 4, length - 2)});
        at += 2 + length;
    }
}

bool is_main_xmp(const segment& s)
{
    return s.marker == 0xE1 && starts_with(s.payload, main_name);
}

bool is_extended_xmp(const segment& s)
{
    return s.marker == 0xE1 && starts_with(s.payload, extended_name);
}

// Reads and writes numbers of a TIFF in its byte order.
struct tiff_order {
    bool little = true;

    std::uint32_t read(std::span<const std::uint8_t> b, std::size_t at, int n) const
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint32_t{b[at + static_cast<std::size_t>(little ? i : n - 1 - i)]} << (8 * i);
        return v;
    }

    void write(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int n) const
    {
        for (int i = 0; i < n; ++i)
            b[at + static_cast<std::size_t>(little ? i : n - 1 - i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// The first directory of a classic TIFF and its XMP entry, all inside the bytes.
struct tiff_layout {
    tiff_order order;
    std::size_t directory = 0;  // offset of the entry count
    std::uint32_t entries = 0;
    std::optional<std::size_t> xmp_entry;  // offset of the tag 700 entry
    std::string packet;
};

std::optional<tiff_layout> read_layout(std::span<const std::uint8_t> tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    tiff_layout t;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        t.order.little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        t.order.little = false;
    else
        return std::nullopt;
    if (t.order.read(tiff, 2, 2) != 42)
        return std::nullopt;
    t.directory = t.order.read(tiff, 4, 4);
    if (t.directory < 8 || std::uint64_t{t.directory} + 2 > tiff.size())
        return std::nullopt;
    t.entries = t.order.read(tiff, t.directory, 2);
    if (t.entries > max_entries || std::uint64_t{t.directory} + 2 + 12ull * t.entries + 4 > tiff.size())
        return std::nullopt;
    for (std::uint32_t i = 0; i < t.entries; ++i) {
        const std::size_t entry = t.directory + 2 + 12 * std::size_t{i};
        if (t.order.read(tiff, entry, 2) != xmp_tag)
            continue;
        const std::uint32_t type = t.order.read(tiff, entry + 2, 2);
        const std::uint64_t count = t.order.read(tiff, entry + 4, 4);
        const std::uint64_t offset = t.order.read(tiff, entry + 8, 4);
        if ((type != type_byte && type != type_undefined) || count <= 4 || offset + count > tiff.size())
            return std::nullopt;
        t.xmp_entry = entry;
        t.packet.assign(reinterpret_cast<const char*>(tiff.data() + offset), static_cast<std::size_t>(count));
        break;
    }
    return t;
}

// The segments of a JPEG whose packet can be read and replaced here: none
// for bytes walk_segments refuses, or with extended XMP or two packets.
std::optional<std::vector<segment>> placeable_segments(std::span<const std::uint8_t> jpeg)
{
    auto segments = walk_segments(jpeg);
    if (!segments)
        return std::nullopt;
    bool packet = false;
    for (const segment& s : *segments) {
        if (is_extended_xmp(s) || (is_main_xmp(s) && packet))
            return std::nullopt;
        packet = packet || is_main_xmp(s);
    }
    return segments;
}

// The segment that holds the packet; null when there is none.
const segment* main_xmp(const std::vector<segment>& segments)
{
    const auto found = std::find_if(segments.begin(), segments.end(), is_main_xmp);
    return found == segments.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> jpeg_packet(std::span<const std::uint8_t> jpeg)
{
    const auto segments = placeable_segments(jpeg);
    if (!segments)
        return std::nullopt;
    const segment* s = main_xmp(*segments);
    if (s == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(s->payload.data()) + main_name.size(),
                       s->payload.size() - main_name.size());
}

std::optional<std::vector<std::uint8_t>> jpeg_with_packet(std::span<const std::uint8_t> jpeg, std::string_view packet)
{
    const auto segments = placeable_segments(jpeg);
    if (!segments || packet.size() > max_segment_payload - main_name.size())
        return std::nullopt;
    // Replace the old segment, else go after the leading JFIF and EXIF ones.
    std::size_t cut = 2;
    std::size_t resume = 2;
    if (const segment* old = main_xmp(*segments)) {
        cut = old->at;
        resume = old->end();
    } else {
        for (const segment& s : *segments) {
            const bool leading = s.marker == 0xE0 || (s.marker == 0xE1 && starts_with(s.payload, exif_name));
            if (!leading || s.at != cut)
                break;
            cut = resume = s.end();
        }
    }
    const std::size_t length = 2 + main_name.size() + packet.size();
    std::vector<std::uint8_t> out;
    out.reserve(jpeg.size() + length + 2);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::array<std::uint8_t, 4> head{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                           static_cast<std::uint8_t>(length & 0xFF)};
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), main_name.begin(), main_name.end());
    out.insert(out.end(), packet.begin(), packet.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(resume), jpeg.end());
    return out;
}

std::optional<std::string> tiff_packet(std::span<const std::uint8_t> tiff)
{
    auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    return std::move(layout->packet);
}

std::optional<std::vector<std::uint8_t>> tiff_with_packet(std::span<const std::uint8_t> tiff, std::string_view packet)
{
    const auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    const tiff_order order = layout->order;
    const std::uint64_t packet_at = (tiff.size() + 1) & ~std::uint64_t{1};
    const std::uint64_t directory_at = (packet_at + packet.size() + 1) & ~std::uint64_t{1};
    const std::uint32_t entries = layout->entries + (layout->xmp_entry ? 0 : 1);
    const std::uint64_t end = layout->xmp_entry ? packet_at + packet.size() : directory_at + 2 + 12ull * entries + 4;
    if (end > std::numeric_limits<std::uint32_t>::max() || packet.size() <= 4 || entries > max_entries)
        return std::nullopt;

    std::vector<std::uint8_t> out(tiff.begin(), tiff.end());
    out.resize(static_cast<std::size_t>(packet_at), 0);
    out.insert(out.end(), packet.begin(), packet.end());
    const auto put_entry = [&](std::size_t at) {
        order.write(out, at, xmp_tag, 2);
        order.write(out, at + 2, type_byte, 2);
        order.write(out, at + 4, static_cast<std::uint32_t>(packet.size()), 4);
        order.write(out, at + 8, static_cast<std::uint32_t>(packet_at), 4);
    };
    if (layout->xmp_entry) {
        put_entry(*layout->xmp_entry);
        return out;
    }
    // A new first directory: the old entries in tag order with tag 700 among
    // them, then the old pointer to the next directory.
    out.resize(static_cast<std::size_t>(end), 0);
    const std::size_t first = static_cast<std::size_t>(directory_at);
    order.write(out, first, entries, 2);
    std::size_t to = first + 2;
    bool added = false;
    for (std::uint32_t i = 0; i < layout->entries; ++i) {
        const std::size_t from = layout->directory + 2 + 12 * std::size_t{i};
        if (!added && order.read(tiff, from, 2) > xmp_tag) {
            put_entry(to);
            to += 12;
            added = true;
        }
        std::copy_n(tiff.begin() + static_cast<std::ptrdiff_t>(from), 12, out.begin() + static_cast<std::ptrdiff_t>(to));
        to += 12;
    }
    if (!added) {
        put_entry(to);
        to += 12;
    }
    const std::size_t next = layout->directory + 2 + 12 * std::size_t{layout->entries};
    std::copy_n(tiff.begin() + static_cast<std::ptrdiff_t>(next), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    order.write(out, 4, static_cast<std::uint32_t>(directory_at), 4);
    return out;
}

}  // namespace prop::xmp_io
