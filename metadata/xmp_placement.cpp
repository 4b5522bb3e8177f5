// metadata/xmp_placement.cpp: XMP packets found and replaced in JPEG, PNG
// and classic TIFF bytes, and the IPTC and EXIF blocks of a JPEG brought in
// line with an edit.
#include "metadata/xmp_placement.h"

#include "foundation/digests.h"
#include "foundation/text.h"
#include "foundation/windows1252.h"
#include "metadata/iptc_reader.h"
#include "metadata/photoshop_resources.h"
#include "metadata/tiff_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace prop::xmp_io {

namespace {

constexpr std::string_view main_name{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view extended_name{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view exif_name{"Exif\0\0", 6};
constexpr std::string_view mpf_name{"MPF\0", 4};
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

// The segment of a multi-picture JPEG's index: where the pictures after
// the first one lie, counted from its own TIFF header.
bool is_mpf(const segment& s)
{
    return s.marker == 0xE2 && starts_with(s.payload, mpf_name);
}

// Where the picture data of the segments' JPEG starts (its first scan).
std::size_t scan_start(const std::vector<segment>& segments)
{
    return segments.empty() ? 2 : segments.back().end();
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
    std::size_t packet_at = 0;             // where the entry's packet lies
    std::string packet;

    std::size_t directory_end() const { return directory + 2 + 12 * std::size_t{entries} + 4; }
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
        t.packet_at = static_cast<std::size_t>(offset);
        t.packet.assign(reinterpret_cast<const char*>(tiff.data() + offset), static_cast<std::size_t>(count));
        break;
    }
    return t;
}

// The segments of a JPEG whose packet can be read and replaced here: none
// for bytes walk_segments refuses, with two packets, or with extended XMP
// (the part of a large packet that did not fit in one segment) but no
// packet that names it. Extended XMP stays as it is: the edited
// properties live in the main packet, which keeps its note of the
// extension's digest.
std::optional<std::vector<segment>> placeable_segments(std::span<const std::uint8_t> jpeg)
{
    auto segments = walk_segments(jpeg);
    if (!segments)
        return std::nullopt;
    bool packet = false;
    bool extended = false;
    for (const segment& s : *segments) {
        if (is_main_xmp(s) && packet)
            return std::nullopt;
        packet = packet || is_main_xmp(s);
        extended = extended || is_extended_xmp(s);
    }
    if (extended && !packet)
        return std::nullopt;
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
    return jpeg_with_mpf_kept(jpeg, std::move(out));
}

namespace {

constexpr std::uint16_t mp_entry_tag = 0xB002;
constexpr std::size_t mp_entry_size = 16;

// Where the 16-byte picture entries of the index in the MPF segment `mpf`
// lie (as offsets into its TIFF); none when its TIFF or its first
// directory does not walk, or the entries lie outside it.
std::optional<std::pair<tiff_order, std::vector<std::size_t>>> mp_entries(const segment& mpf)
{
    const auto tiff = mpf.payload.subspan(mpf_name.size());
    const auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    for (std::uint32_t i = 0; i < layout->entries; ++i) {
        const std::size_t entry = layout->directory + 2 + 12 * std::size_t{i};
        if (layout->order.read(tiff, entry, 2) != mp_entry_tag)
            continue;
        const std::uint64_t count = layout->order.read(tiff, entry + 4, 4);
        const std::uint64_t offset = layout->order.read(tiff, entry + 8, 4);
        if (layout->order.read(tiff, entry + 2, 2) != type_undefined || count % mp_entry_size != 0 || count <= 4
            || offset + count > tiff.size())
            return std::nullopt;
        std::vector<std::size_t> entries;
        for (std::uint64_t at = offset; at < offset + count; at += mp_entry_size)
            entries.push_back(static_cast<std::size_t>(at));
        return std::pair{layout->order, std::move(entries)};
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> jpeg_with_mpf_kept(std::span<const std::uint8_t> original, std::vector<std::uint8_t> placed)
{
    const auto before = walk_segments(original);
    const auto after = walk_segments(placed);
    if (!before || !after)
        return placed;
    const auto old_mpf = std::find_if(before->begin(), before->end(), is_mpf);
    const auto new_mpf = std::find_if(after->begin(), after->end(), is_mpf);
    if (old_mpf == before->end() || new_mpf == after->end() || old_mpf->payload.size() != new_mpf->payload.size()
        || !std::equal(old_mpf->payload.begin(), old_mpf->payload.end(), new_mpf->payload.begin()))
        return placed;
    const std::size_t old_scan = scan_start(*before);
    const std::size_t new_scan = scan_start(*after);
    // Everything from the first scan on is the same bytes, moved by this.
    const auto moved = static_cast<std::int64_t>(new_scan) - static_cast<std::int64_t>(old_scan);
    if (static_cast<std::int64_t>(placed.size()) - static_cast<std::int64_t>(original.size()) != moved
        || !std::equal(original.begin() + static_cast<std::ptrdiff_t>(old_scan), original.end(),
                       placed.begin() + static_cast<std::ptrdiff_t>(new_scan)))
        return placed;
    const auto index = mp_entries(*new_mpf);
    if (!index)
        return placed;
    const auto& [order, entries] = *index;
    const std::size_t old_base = old_mpf->at + 4 + mpf_name.size();
    const std::size_t new_base = new_mpf->at + 4 + mpf_name.size();
    const std::span<const std::uint8_t> tiff = new_mpf->payload.subspan(mpf_name.size());
    std::vector<std::uint8_t> out = placed;
    for (const std::size_t entry : entries) {
        const std::uint64_t size = order.read(tiff, entry + 4, 4);
        const std::uint64_t offset = order.read(tiff, entry + 8, 4);
        std::uint64_t value = 0;
        std::size_t field = 0;
        if (offset == 0 && size >= old_scan && size <= original.size()) {
            // The first picture, whose segments changed: its length.
            value = static_cast<std::uint64_t>(static_cast<std::int64_t>(size) + moved);
            field = entry + 4;
        } else if (offset != 0 && old_base + offset >= old_scan && old_base + offset + size <= original.size()) {
            // A picture after the first one's scan: where it is now.
            value = static_cast<std::uint64_t>(static_cast<std::int64_t>(old_base + offset) + moved) - new_base;
            field = entry + 8;
        } else {
            continue;  // pointing elsewhere: no picture a reader finds
        }
        if (value > std::numeric_limits<std::uint32_t>::max())
            continue;
        std::vector<std::uint8_t> number(4);
        order.write(number, 0, static_cast<std::uint32_t>(value), 4);
        std::copy(number.begin(), number.end(), out.begin() + static_cast<std::ptrdiff_t>(new_base + field));
    }
    return out;
}

namespace {

constexpr std::size_t guid_size = 32;
constexpr std::size_t chunk_head = extended_name.size() + guid_size + 8;
constexpr std::size_t max_chunk = max_segment_payload - chunk_head;

std::uint32_t chunk_number(std::span<const std::uint8_t> payload, std::size_t at)
{
    return std::uint32_t{payload[at]} << 24 | std::uint32_t{payload[at + 1]} << 16 | std::uint32_t{payload[at + 2]} << 8
           | payload[at + 3];
}

// The chunk of an extended XMP segment into `whole` (sized by the first
// one, at most `limit` bytes); false when the chunk disagrees with the others.
bool put_chunk(const segment& s, std::string& whole, std::vector<bool>& filled, std::size_t limit)
{
    const std::uint32_t length = chunk_number(s.payload, extended_name.size() + guid_size);
    const std::uint32_t offset = chunk_number(s.payload, extended_name.size() + guid_size + 4);
    const std::size_t size = s.payload.size() - chunk_head;
    if (filled.empty()) {
        if (length > limit)
            return false;
        whole.assign(length, '\0');
        filled.assign(length, false);
    }
    if (length != whole.size() || offset > length || size > length - offset)
        return false;
    std::memcpy(whole.data() + offset, s.payload.data() + chunk_head, size);
    std::fill(filled.begin() + offset, filled.begin() + static_cast<std::ptrdiff_t>(offset + size), true);
    return true;
}

bool is_chunk_of(const segment& s, std::string_view guid)
{
    return is_extended_xmp(s) && s.payload.size() >= chunk_head
           && std::memcmp(s.payload.data() + extended_name.size(), guid.data(), guid_size) == 0;
}

}  // namespace

std::optional<std::string> jpeg_extended_packet(std::span<const std::uint8_t> jpeg, std::string_view guid)
{
    const auto segments = placeable_segments(jpeg);
    if (!segments || guid.size() != guid_size)
        return std::nullopt;
    std::string whole;
    std::vector<bool> filled;
    for (const segment& s : *segments)
        if (is_chunk_of(s, guid) && !put_chunk(s, whole, filled, jpeg.size()))
            return std::nullopt;
    if (std::find(filled.begin(), filled.end(), false) != filled.end())
        return std::nullopt;  // a chunk is missing
    return whole;
}

std::optional<std::vector<std::uint8_t>> jpeg_with_extended(std::span<const std::uint8_t> jpeg, std::string_view guid,
                                                            std::string_view extended)
{
    const auto segments = placeable_segments(jpeg);
    const segment* main = segments ? main_xmp(*segments) : nullptr;
    if (main == nullptr || guid.size() != guid_size || extended.size() > 0xFFFFFFFFu)
        return std::nullopt;
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(main->end()));
    for (std::size_t offset = 0; offset < extended.size(); offset += max_chunk) {
        const std::size_t size = std::min(max_chunk, extended.size() - offset);
        const std::size_t length = 2 + chunk_head + size;
        out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        out.insert(out.end(), extended_name.begin(), extended_name.end());
        out.insert(out.end(), guid.begin(), guid.end());
        for (const std::uint64_t v : {std::uint64_t{extended.size()}, std::uint64_t{offset}})
            out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        out.insert(out.end(), extended.begin() + static_cast<std::ptrdiff_t>(offset),
                   extended.begin() + static_cast<std::ptrdiff_t>(offset + size));
    }
    // Every other segment and the picture data after the main packet, less
    // the old extended segments.
    std::size_t at = main->end();
    for (const segment& s : *segments) {
        if (s.at < main->end())
            continue;
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.begin() + static_cast<std::ptrdiff_t>(s.at));
        if (!is_extended_xmp(s))
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(s.at), jpeg.begin() + static_cast<std::ptrdiff_t>(s.end()));
        at = s.end();
    }
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return jpeg_with_mpf_kept(jpeg, std::move(out));
}

std::optional<std::string> tiff_packet(std::span<const std::uint8_t> tiff)
{
    auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    return std::move(layout->packet);
}

namespace {

// `packet` made `size` bytes long by the white space before its end
// marker (the padding a packet keeps for edits in place), grown or
// shrunk; none when it has no end marker or is longer without padding.
std::optional<std::string> tiff_packet_of_size(std::string_view packet, std::size_t size)
{
    const auto end = packet.rfind("<?xpacket end");
    if (end == std::string_view::npos)
        return std::nullopt;
    const auto kept = packet.find_last_not_of(" \t\r\n", end == 0 ? 0 : end - 1);
    const std::size_t body = kept == std::string_view::npos ? 0 : kept + 1;
    const std::size_t tight = body + (packet.size() - end);
    if (tight > size)
        return std::nullopt;
    std::string text(packet.substr(0, body));
    text.append(size - tight, ' ');
    text.append(packet.substr(end));
    return text;
}

// Points the tag 700 entry at `at` in `out` at the packet of `size` bytes at `packet_at`.
void put_xmp_entry(std::vector<std::uint8_t>& out, const tiff_order& order, std::size_t at, std::size_t size,
                   std::uint64_t packet_at)
{
    order.write(out, at, xmp_tag, 2);
    order.write(out, at + 2, type_byte, 2);
    order.write(out, at + 4, static_cast<std::uint32_t>(size), 4);
    order.write(out, at + 8, static_cast<std::uint32_t>(packet_at), 4);
}

// The TIFF `tiff`, which has a packet (`layout`), with `packet` in its
// place: in the old packet's bytes when it fits there (white space fills
// the rest before its end marker), else where the old one starts when it
// ends the file, else after the end, the old bytes zeroed. A file written
// again and again so keeps one packet, and no removed text stays behind.
// An old packet that shares bytes with the header or the first directory
// (no file a writer makes) is left as it is and the new one appended.
std::optional<std::vector<std::uint8_t>> tiff_with_packet_replaced(std::span<const std::uint8_t> tiff,
                                                                   const tiff_layout& layout, std::string_view packet)
{
    const std::size_t old_at = layout.packet_at;
    const std::size_t old_end = old_at + layout.packet.size();
    const bool apart = old_at >= 8 && (old_at >= layout.directory_end() || old_end <= layout.directory);
    std::vector<std::uint8_t> out(tiff.begin(), tiff.end());
    if (const auto same_size = apart ? tiff_packet_of_size(packet, layout.packet.size()) : std::nullopt) {
        std::memcpy(out.data() + old_at, same_size->data(), same_size->size());
        return out;
    }
    // The old packet ends the file, but for a pad byte: the new one takes its place.
    const bool ends_file = apart && (old_end == tiff.size() || (old_end + 1 == tiff.size() && tiff.back() == 0));
    const std::uint64_t packet_at = ends_file ? old_at : (tiff.size() + 1) & ~std::uint64_t{1};
    if (packet_at + packet.size() > std::numeric_limits<std::uint32_t>::max() || packet.size() <= 4)
        return std::nullopt;
    if (apart && !ends_file)
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(old_at), out.begin() + static_cast<std::ptrdiff_t>(old_end), 0);
    out.resize(static_cast<std::size_t>(packet_at), 0);
    out.insert(out.end(), packet.begin(), packet.end());
    put_xmp_entry(out, layout.order, *layout.xmp_entry, packet.size(), packet_at);
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> tiff_with_packet(std::span<const std::uint8_t> tiff, std::string_view packet)
{
    const auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    if (layout->xmp_entry)
        return tiff_with_packet_replaced(tiff, *layout, packet);
    // A new first directory, then the packet, which so ends the file and
    // can grow there on later writes.
    const tiff_order order = layout->order;
    const std::uint32_t entries = layout->entries + 1;
    const std::uint64_t directory_at = (tiff.size() + 1) & ~std::uint64_t{1};
    const std::uint64_t packet_at = directory_at + 2 + 12ull * entries + 4;
    if (packet_at + packet.size() > std::numeric_limits<std::uint32_t>::max() || packet.size() <= 4
        || entries > max_entries)
        return std::nullopt;

    std::vector<std::uint8_t> out(tiff.begin(), tiff.end());
    out.resize(static_cast<std::size_t>(packet_at), 0);
    out.insert(out.end(), packet.begin(), packet.end());
    // The old entries in tag order with tag 700 among them, then the old
    // pointer to the next directory.
    const std::size_t first = static_cast<std::size_t>(directory_at);
    order.write(out, first, entries, 2);
    std::size_t to = first + 2;
    bool added = false;
    for (std::uint32_t i = 0; i < layout->entries; ++i) {
        const std::size_t from = layout->directory + 2 + 12 * std::size_t{i};
        if (!added && order.read(tiff, from, 2) > xmp_tag) {
            put_xmp_entry(out, order, to, packet.size(), packet_at);
            to += 12;
            added = true;
        }
        std::copy_n(tiff.begin() + static_cast<std::ptrdiff_t>(from), 12, out.begin() + static_cast<std::ptrdiff_t>(to));
        to += 12;
    }
    if (!added) {
        put_xmp_entry(out, order, to, packet.size(), packet_at);
        to += 12;
    }
    const std::size_t next = layout->directory_end() - 4;
    std::copy_n(tiff.begin() + static_cast<std::ptrdiff_t>(next), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    order.write(out, 4, static_cast<std::uint32_t>(directory_at), 4);
    return out;
}

namespace {

constexpr std::string_view png_signature{"\x89PNG\r\n\x1a\n", 8};
// The keyword of the chunk that holds the packet, with its NUL.
constexpr std::string_view png_xmp_keyword{"XML:com.adobe.xmp\0", 18};
constexpr std::uint32_t max_png_chunk = 0x7FFFFFFF;

std::uint32_t read_be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// One chunk: where it starts (at its length), its type and its data.
struct png_chunk {
    std::size_t at = 0;
    std::string_view type;
    std::span<const std::uint8_t> data;
    std::size_t end() const { return at + 12 + data.size(); }
};

// The chunks up to and with "IEND", the first being "IHDR"; none when the
// bytes are no PNG or a chunk runs past the end.
std::optional<std::vector<png_chunk>> walk_chunks(std::span<const std::uint8_t> png)
{
    if (!starts_with(png, png_signature))
        return std::nullopt;
    std::vector<png_chunk> found;
    std::size_t at = png_signature.size();
    while (found.empty() || found.back().type != "IEND") {
        if (png.size() - at < 12)
            return std::nullopt;
        const std::uint32_t length = read_be32(png, at);
        if (length > max_png_chunk || png.size() - at - 12 < length)
            return std::nullopt;
        found.push_back({at, std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4),
                         png.subspan(at + 8, length)});
        at = found.back().end();
    }
    if (found.front().type != "IHDR")
        return std::nullopt;
    return found;
}

bool is_png_xmp(const png_chunk& c)
{
    return c.type == "iTXt" && starts_with(c.data, png_xmp_keyword);
}

// The chunks of a PNG whose packet this places: one "iTXt" packet at most,
// not compressed.
std::optional<std::vector<png_chunk>> placeable_chunks(std::span<const std::uint8_t> png)
{
    auto chunks = walk_chunks(png);
    if (!chunks || std::count_if(chunks->begin(), chunks->end(), is_png_xmp) > 1)
        return std::nullopt;
    for (const png_chunk& c : *chunks)
        if (is_png_xmp(c) && (c.data.size() <= png_xmp_keyword.size() || c.data[png_xmp_keyword.size()] != 0))
            return std::nullopt;
    return chunks;
}

}  // namespace

std::optional<std::string> png_packet(std::span<const std::uint8_t> png)
{
    const auto chunks = placeable_chunks(png);
    if (!chunks)
        return std::nullopt;
    const auto found = std::find_if(chunks->begin(), chunks->end(), is_png_xmp);
    if (found == chunks->end())
        return std::string();
    // Keyword, compression flag and method, then the language tag and the
    // translated keyword, each ended by a NUL, then the text.
    const std::string_view data(reinterpret_cast<const char*>(found->data.data()), found->data.size());
    std::size_t at = png_xmp_keyword.size() + 2;
    for (int field = 0; field < 2; ++field) {
        const std::size_t nul = data.find('\0', std::min(at, data.size()));
        if (nul == std::string_view::npos)
            return std::nullopt;
        at = nul + 1;
    }
    return std::string(data.substr(at));
}

std::optional<std::vector<std::uint8_t>> png_with_packet(std::span<const std::uint8_t> png, std::string_view packet)
{
    const auto chunks = placeable_chunks(png);
    if (!chunks || packet.size() > max_png_chunk - png_xmp_keyword.size() - 4)
        return std::nullopt;
    // Replace the old chunk, else go right after the header.
    const auto old = std::find_if(chunks->begin(), chunks->end(), is_png_xmp);
    const std::size_t cut = old != chunks->end() ? old->at : chunks->front().end();
    const std::size_t resume = old != chunks->end() ? old->end() : cut;
    std::vector<std::uint8_t> chunk;  // type and data, as the check value covers them
    chunk.reserve(4 + png_xmp_keyword.size() + 4 + packet.size());
    for (const char c : std::string_view("iTXt"))
        chunk.push_back(static_cast<std::uint8_t>(c));
    chunk.insert(chunk.end(), png_xmp_keyword.begin(), png_xmp_keyword.end());
    chunk.insert(chunk.end(), {0, 0, 0, 0});  // not compressed, method 0, no language, no translation
    chunk.insert(chunk.end(), packet.begin(), packet.end());
    const std::uint32_t length = static_cast<std::uint32_t>(chunk.size() - 4);
    const std::uint32_t check = te::crc32(chunk.data(), chunk.size());
    std::vector<std::uint8_t> out;
    out.reserve(png.size() - (resume - cut) + chunk.size() + 8);
    out.insert(out.end(), png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto put_be32 = [&out](std::uint32_t v) {
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    };
    put_be32(length);
    out.insert(out.end(), chunk.begin(), chunk.end());
    put_be32(check);
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(resume), png.end());
    return out;
}

namespace {

constexpr std::string_view photoshop_name{"Photoshop 3.0\0", 14};
constexpr std::uint16_t iptc_digest_resource = 0x0425;
constexpr std::uint8_t iim_marker = 0x1C;
constexpr std::uint16_t type_ascii = 2;
constexpr std::uint16_t type_long = 4;
constexpr std::uint16_t type_rational = 5;
constexpr std::uint16_t description_tag = 270;
constexpr std::uint16_t gps_tag = 0x8825;

using bytes_t = std::vector<std::uint8_t>;

bool is_photoshop(const segment& s)
{
    return s.marker == 0xED && starts_with(s.payload, photoshop_name);
}

bool is_exif(const segment& s)
{
    return s.marker == 0xE1 && starts_with(s.payload, exif_name);
}

using iim_record = iptc::record;

// The datasets of `block`, every one whole inside it (zero bytes after
// the last are padding). None when a byte does not start a dataset, a
// value runs past the end or uses an extended length.
std::optional<std::vector<iim_record>> iim_records(std::span<const std::uint8_t> block)
{
    std::vector<iim_record> found;
    std::size_t at = 0;
    while (at < block.size()) {
        if (block[at] != iim_marker) {
            if (std::all_of(block.begin() + static_cast<std::ptrdiff_t>(at), block.end(), [](std::uint8_t b) { return b == 0; }))
                break;
            return std::nullopt;
        }
        if (block.size() - at < 5)
            return std::nullopt;
        const std::size_t length = std::size_t{block[at + 3]} << 8 | block[at + 4];
        if ((length & 0x8000) != 0 || length > block.size() - at - 5)
            return std::nullopt;
        found.push_back({block[at + 1], block[at + 2], block.subspan(at + 5, length)});
        at += 5 + length;
    }
    return found;
}

void put_iim(bytes_t& out, std::uint8_t record, std::uint8_t dataset, std::span<const std::uint8_t> value)
{
    out.insert(out.end(), {iim_marker, record, dataset, static_cast<std::uint8_t>(value.size() >> 8),
                           static_cast<std::uint8_t>(value.size() & 0xFF)});
    out.insert(out.end(), value.begin(), value.end());
}

std::span<const std::uint8_t> as_bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The text of the dataset value `r` as readers take it.
std::string iim_text(const iim_record& r)
{
    return str::utf8_or_windows1252(std::string_view(reinterpret_cast<const char*>(r.value.data()), r.value.size()));
}

// Puts the kept dataset `r` into `out`, its text converted from
// Windows-1252 to UTF-8 when `to_utf8` (text that is UTF-8 already stays): a
// block without a declared character set holds text in its writer's own
// (mostly Windows-1252, which other readers assume), which they would read
// as broken UTF-8 once the block is declared UTF-8. False when the converted text is too long for a
// dataset.
bool put_kept(bytes_t& out, const iim_record& r, bool to_utf8)
{
    if (!to_utf8) {
        put_iim(out, r.number, r.dataset, r.value);
        return true;
    }
    const std::string text = iim_text(r);
    if (text.size() > 0x7FFF)
        return false;
    put_iim(out, r.number, r.dataset, as_bytes(text));
    return true;
}

// New values of one record-2 dataset in one IPTC block: its text values,
// which replace every old value of that dataset there.
struct iim_assignment {
    std::uint8_t dataset = 0;
    std::vector<std::string> values;
};

// The IPTC block `old` with `assignments` made (each dataset's new values
// in dataset order, after its kept datasets). None for a block that does
// not walk or a value too long for a dataset.
std::optional<bytes_t> edited_iim(std::span<const std::uint8_t> old, const std::vector<iim_assignment>& assignments)
{
    const auto records = iim_records(old);
    if (!records)
        return std::nullopt;
    std::vector<std::pair<std::uint8_t, std::string>> fresh;
    for (const iim_assignment& a : assignments) {
        for (const std::string& value : a.values) {
            if (value.size() > 0x7FFF)
                return std::nullopt;
            fresh.emplace_back(a.dataset, value);
        }
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto is_changed = [&](const iim_record& r) {
        return r.number == 2
               && std::any_of(assignments.begin(), assignments.end(), [&](const auto& a) { return a.dataset == r.dataset; });
    };
    const bool has_charset = std::any_of(records->begin(), records->end(), [](const iim_record& r) { return r.number == 1 && r.dataset == 90; });
    const bool has_record2 = std::any_of(records->begin(), records->end(), [](const iim_record& r) { return r.number == 2; });
    static constexpr std::uint8_t utf8_escape[] = {0x1B, 0x25, 0x47};
    static constexpr std::uint8_t record_version[] = {0x00, 0x04};
    bytes_t out;
    bool charset_put = has_charset || fresh.empty();
    bool version_put = has_record2 || fresh.empty();
    std::size_t next = 0;
    const auto flush = [&](std::uint8_t record, std::uint8_t dataset) {
        if (!charset_put && (record > 1 || (record == 1 && dataset > 90))) {
            put_iim(out, 1, 90, utf8_escape);
            charset_put = true;
        }
        if (!version_put && record >= 2 && !(record == 2 && dataset == 0)) {
            put_iim(out, 2, 0, record_version);
            version_put = true;
        }
        while (next < fresh.size() && (record > 2 || (record == 2 && dataset > fresh[next].first))) {
            put_iim(out, 2, fresh[next].first, as_bytes(fresh[next].second));
            ++next;
        }
    };
    const bool declaring = !charset_put;  // its old text is converted with the declaration
    for (const iim_record& r : *records) {
        if (is_changed(r))
            continue;
        flush(r.number, r.dataset);
        if (!put_kept(out, r, /*to_utf8=*/declaring && r.number == 2))
            return std::nullopt;
    }
    flush(0xFF, 0xFF);
    return out;
}

// Photoshop segments whose resources are read and written together: each
// segment alone when every one holds whole resources (so each keeps its own
// IPTC block where it was), else all of them joined, as a resource may run
// on into the next segment.
struct irb_group {
    std::vector<const segment*> segments;
    bytes_t joined;                                   // the resources' bytes
    std::vector<te::photoshop_resource> resources;    // spans into `joined`
    std::vector<std::size_t> blocks;                  // indexes of its IPTC resources
};

// The groups of `segments` (see irb_group), their resources read. None
// when the resources do not walk.
std::optional<std::vector<irb_group>> irb_groups(const std::vector<const segment*>& segments)
{
    const auto payload = [](const segment* s) { return s->payload.subspan(photoshop_name.size()); };
    const bool each_whole = std::all_of(segments.begin(), segments.end(), [&](const segment* s) {
        return te::photoshop_resource_list(payload(s)).has_value();
    });
    std::vector<irb_group> groups;
    for (const segment* s : segments) {
        if (groups.empty() || each_whole)
            groups.emplace_back();
        groups.back().segments.push_back(s);
        groups.back().joined.insert(groups.back().joined.end(), payload(s).begin(), payload(s).end());
    }
    for (irb_group& g : groups) {
        auto resources = te::photoshop_resource_list(g.joined);
        if (!resources)
            return std::nullopt;
        g.resources = std::move(*resources);
        for (std::size_t i = 0; i < g.resources.size(); ++i)
            if (g.resources[i].id == te::photoshop_iptc)
                g.blocks.push_back(i);
    }
    return groups;
}

// One IPTC block of a JPEG: its group and resource, its datasets, and what
// the edit assigns to it.
struct iim_block {
    std::size_t group = 0;
    std::size_t resource = 0;  // index into the group's resources; unused for a new block
    bool is_new = false;
    std::vector<iim_record> records;
    std::vector<iim_assignment> assignments;
};

// The old values of `dataset` in `block`, as readers take them, in order.
std::vector<std::string> values_in(const iim_block& block, std::uint8_t dataset)
{
    std::vector<std::string> values;
    for (const iim_record& r : block.records)
        if (r.number == 2 && r.dataset == dataset)
            values.push_back(iim_text(r));
    return values;
}

// Shares the values `change` makes of all the blocks' old values out among
// the blocks, so that only the blocks whose values change are written: each
// block keeps those of its old values that stay, and new values go to the
// first block that holds the dataset (or the first block).
void assign_change(std::vector<iim_block>& blocks, const legacy_edit::iptc_change& change)
{
    std::vector<std::string> before;
    for (const iim_block& b : blocks) {
        const auto values = values_in(b, change.dataset);
        before.insert(before.end(), values.begin(), values.end());
    }
    std::vector<std::string> remaining = change.values(before);
    std::vector<std::vector<std::string>> kept(blocks.size());
    std::size_t target = 0;
    bool held = false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (const std::string& value : values_in(blocks[i], change.dataset)) {
            if (!held) {
                target = i;
                held = true;
            }
            const auto found = std::find(remaining.begin(), remaining.end(), value);
            if (found == remaining.end())
                continue;
            kept[i].push_back(value);
            remaining.erase(found);
        }
    }
    kept[target].insert(kept[target].end(), remaining.begin(), remaining.end());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (kept[i] != values_in(blocks[i], change.dataset))
            blocks[i].assignments.push_back({change.dataset, std::move(kept[i])});
}

// The new resources of `group`: its IPTC blocks as `blocks` edit them, the
// IPTC digest left out (it would call the changed block current), every
// other resource as it was.
std::optional<bytes_t> edited_resources(const irb_group& group, std::size_t index, const std::vector<iim_block>& blocks)
{
    bytes_t out;
    const auto put_iptc = [&](std::span<const std::uint8_t> iim) {
        if (iim.empty())
            return;
        const auto size = static_cast<std::uint32_t>(iim.size());
        out.insert(out.end(), {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, static_cast<std::uint8_t>(size >> 24),
                               static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                               static_cast<std::uint8_t>(size)});
        out.insert(out.end(), iim.begin(), iim.end());
        if (size % 2 == 1)
            out.push_back(0);
    };
    const auto block_of = [&](std::size_t resource) -> const iim_block* {
        for (const iim_block& b : blocks)
            if (b.group == index && !b.is_new && b.resource == resource)
                return &b;
        return nullptr;
    };
    for (std::size_t i = 0; i < group.resources.size(); ++i) {
        const te::photoshop_resource& r = group.resources[i];
        if (r.id == iptc_digest_resource)
            continue;
        const iim_block* b = block_of(i);
        if (b == nullptr || b->assignments.empty()) {
            out.insert(out.end(), r.whole.begin(), r.whole.end());
            continue;
        }
        const auto iim = edited_iim(r.data, b->assignments);
        if (!iim)
            return std::nullopt;
        put_iptc(*iim);
    }
    for (const iim_block& b : blocks) {
        if (b.group != index || !b.is_new || b.assignments.empty())
            continue;
        const auto iim = edited_iim({}, b.assignments);
        if (!iim)
            return std::nullopt;
        put_iptc(*iim);
    }
    return out;
}

// What an edit of IPTC makes of a JPEG's Photoshop segments: the groups,
// and for each the new resources, or none when it stays as it was.
struct irb_edit {
    std::vector<irb_group> groups;
    std::vector<std::optional<bytes_t>> rewritten;

    // The index of the group that holds the segment `s`, if any.
    std::optional<std::size_t> group_of(const segment& s) const
    {
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (const segment* member : groups[g].segments)
                if (member == &s)
                    return g;
        return std::nullopt;
    }
};

// Where a new segment goes: after the leading application segments
// (JFIF, EXIF, XMP), at 2 when there are none; before a multi-picture
// index, whose offsets to the later pictures it would otherwise move.
std::size_t after_leading_app_segments(const std::vector<segment>& segments)
{
    std::size_t at = 2;
    for (const segment& s : segments) {
        if (s.marker < 0xE0 || s.marker > 0xEC || is_mpf(s))
            break;
        at = s.end();
    }
    return at;
}

// The Photoshop segments `segments` with `changes` made; a group without
// segments is added when the JPEG has none and a value is set. None when
// their resources or IPTC blocks do not walk, or a value is too long.
std::optional<irb_edit> edited_irb(const std::vector<const segment*>& segments,
                                   const std::vector<legacy_edit::iptc_change>& changes)
{
    auto groups = irb_groups(segments);
    if (!groups)
        return std::nullopt;
    irb_edit edit{std::move(*groups), {}};
    std::vector<iim_block> blocks;
    for (std::size_t g = 0; g < edit.groups.size(); ++g) {
        for (const std::size_t resource : edit.groups[g].blocks) {
            auto records = iim_records(edit.groups[g].resources[resource].data);
            if (!records)
                return std::nullopt;
            blocks.push_back({g, resource, false, std::move(*records), {}});
        }
    }
    if (blocks.empty()) {
        if (edit.groups.empty())
            edit.groups.emplace_back();
        blocks.push_back({0, 0, true, {}, {}});
    }
    for (const legacy_edit::iptc_change& change : changes)
        assign_change(blocks, change);
    const bool changed = std::any_of(blocks.begin(), blocks.end(), [](const iim_block& b) { return !b.assignments.empty(); });
    for (std::size_t g = 0; g < edit.groups.size(); ++g) {
        const irb_group& group = edit.groups[g];
        const bool has_digest = std::any_of(group.resources.begin(), group.resources.end(),
                                            [](const auto& r) { return r.id == iptc_digest_resource; });
        const bool touched = std::any_of(blocks.begin(), blocks.end(),
                                         [&](const iim_block& b) { return b.group == g && !b.assignments.empty(); });
        if (!touched && !(changed && has_digest)) {
            edit.rewritten.emplace_back();
            continue;
        }
        auto resources = edited_resources(group, g, blocks);
        if (!resources)
            return std::nullopt;
        edit.rewritten.push_back(std::move(*resources));
    }
    return edit;
}

// The entries of a classic TIFF's first directory.
struct tiff_entry_bytes {
    std::uint16_t tag = 0;
    std::array<std::uint8_t, 12> raw{};
};

// Appends `value` to `tiff` at an even offset and gives that offset.
std::uint32_t append_value(bytes_t& tiff, std::span<const std::uint8_t> value)
{
    tiff.resize((tiff.size() + 1) & ~std::size_t{1}, 0);
    const auto at = static_cast<std::uint32_t>(tiff.size());
    tiff.insert(tiff.end(), value.begin(), value.end());
    return at;
}

std::array<std::uint8_t, 12> make_entry(const tiff_order& order, std::uint16_t tag, std::uint16_t type,
                                        std::uint32_t count, std::uint32_t value)
{
    bytes_t e(12, 0);
    order.write(e, 0, tag, 2);
    order.write(e, 2, type, 2);
    order.write(e, 4, count, 4);
    order.write(e, 8, value, 4);
    std::array<std::uint8_t, 12> out{};
    std::copy(e.begin(), e.end(), out.begin());
    return out;
}

// Appends a GPS directory holding `edit`'s position and gives its offset.
std::uint32_t append_gps(const tiff_order& order, bytes_t& tiff, const legacy_edit& edit)
{
    bytes_t rationals(48, 0);
    for (int i = 0; i < 3; ++i) {
        order.write(rationals, 8 * static_cast<std::size_t>(i), edit.latitude[i], 4);
        order.write(rationals, 8 * static_cast<std::size_t>(i) + 4, 1, 4);
        order.write(rationals, 24 + 8 * static_cast<std::size_t>(i), edit.longitude[i], 4);
        order.write(rationals, 24 + 8 * static_cast<std::size_t>(i) + 4, 1, 4);
    }
    const std::uint32_t values = append_value(tiff, rationals);
    std::vector<std::array<std::uint8_t, 12>> entries;
    auto version = make_entry(order, 0, type_byte, 4, 0);
    version[8] = 2;
    version[9] = 3;
    entries.push_back(version);
    auto latitude_ref = make_entry(order, 1, type_ascii, 2, 0);
    latitude_ref[8] = edit.south ? 'S' : 'N';
    entries.push_back(latitude_ref);
    entries.push_back(make_entry(order, 2, type_rational, 3, values));
    auto longitude_ref = make_entry(order, 3, type_ascii, 2, 0);
    longitude_ref[8] = edit.west ? 'W' : 'E';
    entries.push_back(longitude_ref);
    entries.push_back(make_entry(order, 4, type_rational, 3, values + 24));
    bytes_t directory(2 + 12 * entries.size() + 4, 0);
    order.write(directory, 0, static_cast<std::uint32_t>(entries.size()), 2);
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::copy(entries[i].begin(), entries[i].end(), directory.begin() + static_cast<std::ptrdiff_t>(2 + 12 * i));
    return append_value(tiff, directory);
}

// A stretch of an EXIF TIFF's bytes: [start, end).
struct byte_range {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Where the value of the entry `raw` of `tiff` lies outside its directory
// (a value of more than four bytes); none when inline or not all inside.
std::optional<byte_range> value_outside(const tiff_order& order, std::span<const std::uint8_t> tiff,
                                        const std::array<std::uint8_t, 12>& raw)
{
    const std::span<const std::uint8_t> entry(raw);
    const std::uint64_t unit = te::tiff_type_size(static_cast<std::uint16_t>(order.read(entry, 2, 2)));
    const std::uint64_t count = std::uint64_t{order.read(entry, 4, 4)} * unit;
    const std::uint64_t offset = order.read(entry, 8, 4);
    if (count <= 4 || offset < 8 || offset + count > tiff.size())
        return std::nullopt;
    return byte_range{static_cast<std::size_t>(offset), static_cast<std::size_t>(offset + count)};
}

// True when the entry `raw` of `tiff` is of `type` (a one-byte type) and
// holds `value`.
bool holds_value(const tiff_order& order, std::span<const std::uint8_t> tiff, const std::array<std::uint8_t, 12>& raw,
                 std::uint16_t type, std::span<const std::uint8_t> value)
{
    const std::span<const std::uint8_t> entry(raw);
    if (order.read(entry, 2, 2) != type || order.read(entry, 4, 4) != value.size())
        return false;
    const auto outside = value_outside(order, tiff, raw);
    const std::span<const std::uint8_t> held = value.size() <= 4 ? entry.subspan(8, value.size())
                                               : outside ? tiff.subspan(outside->start, value.size())
                                                         : std::span<const std::uint8_t>();
    return held.size() == value.size() && std::equal(value.begin(), value.end(), held.begin());
}

// The value bytes of the entry `raw` of `tiff` (in `raw` when they fit
// there); empty when they lie outside `tiff`.
std::span<const std::uint8_t> held_value(const tiff_order& order, std::span<const std::uint8_t> tiff,
                                         const std::array<std::uint8_t, 12>& raw)
{
    const std::span<const std::uint8_t> entry(raw);
    const std::uint64_t size = std::uint64_t{order.read(entry, 4, 4)}
                               * te::tiff_type_size(static_cast<std::uint16_t>(order.read(entry, 2, 2)));
    if (size <= 4)
        return entry.subspan(8, static_cast<std::size_t>(size));
    const auto outside = value_outside(order, tiff, raw);
    return outside ? tiff.subspan(outside->start, outside->end - outside->start) : std::span<const std::uint8_t>();
}

// An entry of one-byte `type` for `value`, inline when it fits in four
// bytes, else appended to `tiff`.
std::array<std::uint8_t, 12> bytes_entry(const tiff_order& order, bytes_t& tiff, std::uint16_t tag, std::uint16_t type,
                                         std::span<const std::uint8_t> value)
{
    const auto count = static_cast<std::uint32_t>(value.size());
    if (value.size() <= 4) {
        auto entry = make_entry(order, tag, type, count, 0);
        std::copy(value.begin(), value.end(), entry.begin() + 8);
        return entry;
    }
    return make_entry(order, tag, type, count, append_value(tiff, value));
}

// `tiff` with the `freed` stretches (an old first directory, an old text
// value) given up: those that end the bytes (but for a pad byte) cut off,
// so that a block written again and again does not grow; the others
// zeroed, so that no old text stays in them.
void give_up(bytes_t& tiff, std::vector<byte_range> freed)
{
    for (bool cut = true; cut;) {
        cut = false;
        for (const byte_range& r : freed) {
            const bool ends = r.end == tiff.size() || (r.end + 1 == tiff.size() && tiff.back() == 0);
            if (r.start < r.end && r.start < tiff.size() && ends) {
                tiff.resize(r.start);
                cut = true;
            }
        }
    }
    for (const byte_range& r : freed)
        if (r.start < tiff.size())
            std::fill(tiff.begin() + static_cast<std::ptrdiff_t>(r.start),
                      tiff.begin() + static_cast<std::ptrdiff_t>(std::min(r.end, tiff.size())), 0);
}

// One change of an entry of the first directory: its tag, and the type
// and value bytes of the new entry (none: removed).
struct entry_change {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::optional<bytes_t> value;
};

// The entry changes `edit` makes of the first directory `entries` of the
// EXIF TIFF `old`: its description (added when set and not held, if
// `add_description`), the exif_entries it holds; none that would leave an
// entry as it is.
std::vector<entry_change> entry_changes(const tiff_order& order, std::span<const std::uint8_t> old,
                                        const std::vector<tiff_entry_bytes>& entries, const legacy_edit& edit,
                                        bool add_description)
{
    const auto held = [&](std::uint16_t tag) {
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const tiff_entry_bytes& x) { return x.tag == tag; });
        return e == entries.end() ? nullptr : &*e;
    };
    std::vector<entry_change> changes;
    const auto change = [&](std::uint16_t tag, std::uint16_t type, bytes_t value, bool add) {
        const tiff_entry_bytes* e = held(tag);
        if (e == nullptr ? !add || value.empty() : !value.empty() && holds_value(order, old, e->raw, type, value))
            return;
        changes.push_back({tag, type, value.empty() ? std::nullopt : std::optional<bytes_t>(std::move(value))});
    };
    if (edit.description) {
        bytes_t text(edit.description->begin(), edit.description->end());
        if (!text.empty())
            text.push_back(0);
        change(description_tag, type_ascii, std::move(text), add_description);
    }
    for (const legacy_edit::exif_entry_change& c : edit.exif_entries)
        if (const tiff_entry_bytes* e = held(c.tag))
            change(c.tag, c.type, c.value(held_value(order, old, e->raw)), /*add=*/false);
    return changes;
}

// The EXIF TIFF `old` with `edit`'s description, entries and position; the
// same bytes when none changes anything (texts it already holds). The
// first directory moves after the block, in tag order; the old one and a
// replaced entry's value are given up (give_up). A description is added
// when `add_description`. None when its first directory does not walk.
std::optional<bytes_t> edited_exif(std::span<const std::uint8_t> old, const legacy_edit& edit, bool add_description)
{
    const auto layout = read_layout(old);
    if (!layout)
        return std::nullopt;
    const tiff_order order = layout->order;
    std::vector<tiff_entry_bytes> entries;
    for (std::uint32_t i = 0; i < layout->entries; ++i) {
        tiff_entry_bytes e;
        const std::size_t at = layout->directory + 2 + 12 * std::size_t{i};
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(at), 12, e.raw.begin());
        e.tag = static_cast<std::uint16_t>(order.read(old, at, 2));
        entries.push_back(e);
    }
    const std::vector<entry_change> changes = entry_changes(order, old, entries, edit, add_description);
    const bool add_gps = edit.add_gps
                         && std::none_of(entries.begin(), entries.end(), [](const tiff_entry_bytes& e) { return e.tag == gps_tag; });
    if (changes.empty() && !add_gps)
        return bytes_t(old.begin(), old.end());

    bytes_t tiff(old.begin(), old.end());
    std::vector<byte_range> freed{{layout->directory, layout->directory_end()}};
    for (const entry_change& c : changes) {
        const auto e = std::find_if(entries.begin(), entries.end(), [&](const tiff_entry_bytes& x) { return x.tag == c.tag; });
        if (e == entries.end())
            continue;
        if (const auto value = value_outside(order, old, e->raw))
            freed.push_back(*value);
        entries.erase(e);
    }
    give_up(tiff, freed);
    for (const entry_change& c : changes)
        if (c.value)
            entries.push_back({c.tag, bytes_entry(order, tiff, c.tag, c.type, *c.value)});
    if (add_gps) {
        const std::uint32_t gps = append_gps(order, tiff, edit);
        entries.push_back({gps_tag, make_entry(order, gps_tag, type_long, 1, gps)});
    }
    // The first directory again, after the block, in tag order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
    bytes_t directory(2 + 12 * entries.size() + 4, 0);
    order.write(directory, 0, static_cast<std::uint32_t>(entries.size()), 2);
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::copy(entries[i].raw.begin(), entries[i].raw.end(), directory.begin() + static_cast<std::ptrdiff_t>(2 + 12 * i));
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(layout->directory_end() - 4), 4, directory.end() - 4);
    const std::uint32_t first = append_value(tiff, directory);
    order.write(tiff, 4, first, 4);
    return tiff;
}

void put_segment(bytes_t& out, std::uint8_t marker, std::string_view name, std::span<const std::uint8_t> payload)
{
    const std::size_t length = 2 + name.size() + payload.size();
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> jpeg_with_legacy(std::span<const std::uint8_t> jpeg, const legacy_edit& edit)
{
    const auto segments = walk_segments(jpeg);
    if (!segments)
        return std::nullopt;
    std::vector<const segment*> photoshop;
    const segment* exif = nullptr;
    for (const segment& s : *segments) {
        if (is_photoshop(s))
            photoshop.push_back(&s);
        else if (exif == nullptr && is_exif(s))
            exif = &s;
    }
    std::optional<irb_edit> irb = irb_edit();
    if (!edit.iptc.empty())
        irb = edited_irb(photoshop, edit.iptc);
    std::optional<bytes_t> tiff;
    if (exif != nullptr)
        tiff = edited_exif(exif->payload.subspan(exif_name.size()), edit, /*add_description=*/true);
    if (!irb || (exif != nullptr && !tiff) || (tiff && tiff->size() > max_segment_payload - exif_name.size()))
        return std::nullopt;
    constexpr std::size_t irb_chunk = max_segment_payload - photoshop_name.size();
    // A rewritten group's segments go where its first one was; a new group,
    // after the leading application segments.
    const std::size_t new_at = after_leading_app_segments(*segments);
    bytes_t out(jpeg.begin(), jpeg.begin() + 2);
    const auto put_group = [&](std::size_t g) {
        const bytes_t& resources = *irb->rewritten[g];
        for (std::size_t at = 0; at < resources.size(); at += irb_chunk)
            put_segment(out, 0xED, photoshop_name,
                        std::span<const std::uint8_t>(resources).subspan(at, std::min(irb_chunk, resources.size() - at)));
    };
    const auto put_new_groups = [&] {
        for (std::size_t g = 0; g < irb->groups.size(); ++g)
            if (irb->groups[g].segments.empty() && irb->rewritten[g])
                put_group(g);
    };
    std::size_t copied = 2;
    for (const segment& s : *segments) {
        if (s.at == new_at)
            put_new_groups();
        const auto g = irb->group_of(s);
        const bool rewritten = g && irb->rewritten[*g];
        if (rewritten && irb->groups[*g].segments.front() == &s)
            put_group(*g);
        if (&s == exif && tiff)
            put_segment(out, 0xE1, exif_name, *tiff);
        else if (!rewritten)
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(s.at), jpeg.begin() + static_cast<std::ptrdiff_t>(s.end()));
        copied = s.end();
    }
    if (new_at == copied)
        put_new_groups();
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(copied), jpeg.end());
    return jpeg_with_mpf_kept(jpeg, std::move(out));
}

std::optional<std::vector<std::uint8_t>> tiff_with_exif_entries(std::span<const std::uint8_t> tiff, const legacy_edit& edit)
{
    return edited_exif(tiff, edit, /*add_description=*/false);
}

}  // namespace prop::xmp_io

namespace prop::xmp_io {

namespace {

constexpr std::uint16_t iptc_tag = 33723;
constexpr std::uint16_t photoshop_tag = 34377;

// A value of a classic TIFF's first directory held outside its entry:
// where the entry is, its unit size, and where its value lies.
struct tiff_value_entry {
    std::size_t entry = 0;
    std::size_t unit = 1;
    std::size_t at = 0;
    std::size_t size = 0;
};

// The entry of `tag` (BYTE, UNDEFINED or LONG) in the first directory of
// `layout`; `entry` 0 when there is none; none when its value lies in the
// entry or outside the bytes, or is of another type.
std::optional<tiff_value_entry> find_value_entry(std::span<const std::uint8_t> tiff, const tiff_layout& layout,
                                                 std::uint16_t tag)
{
    for (std::uint32_t i = 0; i < layout.entries; ++i) {
        const std::size_t entry = layout.directory + 2 + 12 * std::size_t{i};
        if (layout.order.read(tiff, entry, 2) != tag)
            continue;
        const std::uint32_t type = layout.order.read(tiff, entry + 2, 2);
        const std::size_t unit = type == type_long ? 4 : 1;
        const std::uint64_t size = std::uint64_t{layout.order.read(tiff, entry + 4, 4)} * unit;
        const std::uint64_t at = layout.order.read(tiff, entry + 8, 4);
        if ((type != type_long && type != type_byte && type != type_undefined) || size <= 4 || at + size > tiff.size())
            return std::nullopt;
        return tiff_value_entry{entry, unit, static_cast<std::size_t>(at), static_cast<std::size_t>(size)};
    }
    return tiff_value_entry{};
}

// `value` (padded with zeros to whole units) made the value of the entry
// `e` in `out`: in the old value's place when it fits there, else appended
// at an even offset; the old bytes the new value does not cover are
// zeroed, so no removed text stays readable. False when the result would
// pass 4 GiB.
bool put_tiff_value(std::vector<std::uint8_t>& out, const tiff_order& order, const tiff_value_entry& e, bytes_t value)
{
    value.resize((value.size() + e.unit - 1) / e.unit * e.unit, 0);
    std::uint64_t at = e.at;
    if (value.size() > e.size) {
        at = (out.size() + 1) & ~std::uint64_t{1};
        if (at + value.size() > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(e.at), e.size, 0);
    if (at != e.at) {
        out.resize(static_cast<std::size_t>(at), 0);
        out.insert(out.end(), value.begin(), value.end());
    } else {
        std::copy(value.begin(), value.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    }
    order.write(out, e.entry + 4, static_cast<std::uint32_t>(value.size() / e.unit), 4);
    order.write(out, e.entry + 8, static_cast<std::uint32_t>(at), 4);
    return true;
}

// The datasets of the TIFF IPTC block `padded` (a block padded to whole
// LONG units ends in zeros that are no dataset) as an edit block, `edit`
// assigned to it. None when it does not walk.
std::optional<iim_block> assigned_block(std::span<const std::uint8_t> padded, const legacy_edit& edit)
{
    auto records = iim_records(padded);
    if (!records)
        return std::nullopt;
    std::vector<iim_block> blocks{{0, 0, false, std::move(*records), {}}};
    for (const legacy_edit::iptc_change& change : edit.iptc)
        assign_change(blocks, change);
    return std::move(blocks[0]);
}

// The new IPTC block (tag 33723) of the TIFF `tiff` with `edit` made in
// `out`; `changed` set when it changed. False when it does not walk or
// cannot be placed.
bool put_iptc_block(std::span<const std::uint8_t> tiff, const tiff_layout& layout, const tiff_value_entry& e,
                    const legacy_edit& edit, std::vector<std::uint8_t>& out, bool& changed)
{
    const auto padded = tiff.subspan(e.at, e.size);
    const auto zeros = std::find_if(padded.rbegin(), padded.rend(), [](std::uint8_t b) { return b != 0; }) - padded.rbegin();
    const auto old = padded.first(padded.size() - static_cast<std::size_t>(zeros));
    const auto block = assigned_block(old, edit);
    if (!block)
        return false;
    if (block->assignments.empty())
        return true;
    const auto iim = edited_iim(old, block->assignments);
    changed = true;
    return iim && put_tiff_value(out, layout.order, e, *iim);
}

// The Photoshop image resources (tag 34377) of the TIFF `tiff` as
// photoshop_with_iptc makes them, in `out`. False when they do not walk or
// cannot be placed.
bool put_photoshop_iptc(std::span<const std::uint8_t> tiff, const tiff_layout& layout, const tiff_value_entry& e,
                        const legacy_edit& edit, std::vector<std::uint8_t>& out, bool changed)
{
    const auto old = tiff.subspan(e.at, e.size);
    const auto rewritten = photoshop_with_iptc(old, edit, changed);
    if (!rewritten)
        return false;
    return std::equal(rewritten->begin(), rewritten->end(), old.begin(), old.end())
           || put_tiff_value(out, layout.order, e, *rewritten);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> photoshop_with_iptc(std::span<const std::uint8_t> resources, const legacy_edit& edit,
                                                             bool changed)
{
    irb_group group;
    group.joined.assign(resources.begin(), resources.end());
    auto list = te::photoshop_resource_list(group.joined);
    if (!list)
        return std::nullopt;
    group.resources = std::move(*list);
    std::vector<iim_block> blocks;
    bool digest = false;
    for (std::size_t i = 0; i < group.resources.size(); ++i) {
        digest = digest || group.resources[i].id == iptc_digest_resource;
        if (group.resources[i].id != te::photoshop_iptc)
            continue;
        auto records = iim_records(group.resources[i].data);
        if (!records)
            return std::nullopt;
        blocks.push_back({0, i, false, std::move(*records), {}});
    }
    if (!blocks.empty()) {
        for (const legacy_edit::iptc_change& change : edit.iptc)
            assign_change(blocks, change);
    }
    const bool touched = std::any_of(blocks.begin(), blocks.end(), [](const iim_block& b) { return !b.assignments.empty(); });
    if (!touched && !(changed && digest))
        return std::vector<std::uint8_t>(resources.begin(), resources.end());
    return edited_resources(group, 0, blocks);
}

std::optional<std::vector<std::uint8_t>> tiff_iptc(std::span<const std::uint8_t> tiff)
{
    const auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    const auto entry = find_value_entry(tiff, *layout, iptc_tag);
    if (!entry)
        return std::nullopt;
    return std::vector<std::uint8_t>(tiff.begin() + static_cast<std::ptrdiff_t>(entry->at),
                                     tiff.begin() + static_cast<std::ptrdiff_t>(entry->at + entry->size));
}

std::optional<std::vector<std::uint8_t>> tiff_with_iptc(std::span<const std::uint8_t> tiff, const legacy_edit& edit)
{
    const auto layout = read_layout(tiff);
    if (!layout)
        return std::nullopt;
    const auto own = find_value_entry(tiff, *layout, iptc_tag);
    const auto photoshop = find_value_entry(tiff, *layout, photoshop_tag);
    if (!own || !photoshop)
        return std::nullopt;
    std::vector<std::uint8_t> out(tiff.begin(), tiff.end());
    if (edit.iptc.empty())
        return out;
    bool changed = false;
    if (own->entry != 0 && !put_iptc_block(tiff, *layout, *own, edit, out, changed))
        return std::nullopt;
    if (photoshop->entry != 0 && !put_photoshop_iptc(tiff, *layout, *photoshop, edit, out, changed))
        return std::nullopt;
    return out;
}

}  // namespace prop::xmp_io
