// metadata/xmp_in_mp3.cpp: the XMP packet of an MP3, found and replaced in
// its ID3v2 tag.
//
// The packet is a "PRIV" frame owned by "XMP" in an ID3v2.3 or v2.4 tag at
// the start of the file. A new packet replaces that frame or follows the
// tag's last frame; every other frame keeps its bytes and its order, the
// ID3v1 block at the end and the audio are kept as they were, and the tag
// keeps its size while the frames fit in it (its padding shrinks), so the
// audio does not move. A file without an ID3v2 tag gets a v2.3 tag that
// holds the packet alone. An extended header stays as it was but for what
// it says of the frames: its padding size (v2.3) and its CRC are made
// anew.
#include "metadata/xmp_placement.h"

#include "foundation/digests.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace prop::xmp_io {

namespace {

constexpr std::size_t id3_header_size = 10;
constexpr std::uint8_t id3_xmp_owner[] = {'X', 'M', 'P', 0};
// Room left for later frames when the tag has to grow.
constexpr std::size_t id3_grown_padding = 1024;
constexpr std::uint32_t id3_max_size = (1u << 28) - 1;

std::optional<std::uint32_t> id3_syncsafe(std::span<const std::uint8_t> b, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (b[at + i] & 0x80)
            return std::nullopt;
        v = v << 7 | b[at + i];
    }
    return v;
}

void put_id3_number(std::vector<std::uint8_t>& out, std::uint32_t v, bool syncsafe_form)
{
    if (syncsafe_form)
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 21 & 0x7F), static_cast<std::uint8_t>(v >> 14 & 0x7F),
                               static_cast<std::uint8_t>(v >> 7 & 0x7F), static_cast<std::uint8_t>(v & 0x7F)});
    else
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// One frame of the tag, whole (header and data).
struct id3_frame {
    std::span<const std::uint8_t> whole;
    bool is_xmp = false;
};

// The ID3v2 tag at the start of an MP3: its version (3 or 4), size (after
// the header) and frames; version 0 and no frames when the file has none.
struct id3_layout {
    std::uint8_t version = 0;
    std::size_t size = 0;
    std::vector<id3_frame> frames;
    // The extended header, whole (empty when there is none), and where in
    // it the padding size (v2.3) and the CRC are; 0 for none.
    std::span<const std::uint8_t> extended;
    std::size_t padding_at = 0;
    std::size_t crc_at = 0;
};

constexpr std::uint8_t id3_extended_flag = 0x40;

// The extended header that starts `body` (the tag after its header) into
// `layout`. False for one this does not rewrite: of another length than
// its flags give, or with flags or flag data it does not know.
bool read_id3_extended(std::span<const std::uint8_t> body, id3_layout& layout)
{
    if (body.size() < 6)
        return false;
    if (layout.version == 3) {
        // Size (without itself: 6, or 10 with a CRC), flags, padding size, CRC.
        const std::uint32_t size = std::uint32_t{body[0]} << 24 | std::uint32_t{body[1]} << 16
                                   | std::uint32_t{body[2]} << 8 | body[3];
        const bool crc = (body[4] & 0x80) != 0;
        if ((body[4] & 0x7F) != 0 || body[5] != 0 || size != (crc ? 10u : 6u) || body.size() < 4 + size)
            return false;
        layout.extended = body.first(4 + size);
        layout.padding_at = 6;
        layout.crc_at = crc ? 10 : 0;
        return true;
    }
    // v2.4: syncsafe size (with itself), one flag byte, then each set flag's
    // data: "update" none, "CRC" 5 bytes, "restrictions" 1 byte.
    const auto size = id3_syncsafe(body, 0);
    if (!size || *size < 6 || *size > body.size() || body[4] != 1 || (body[5] & 0x8F) != 0)
        return false;
    std::size_t at = 6;
    for (const auto& [flag, length] : {std::pair{0x40, 0}, std::pair{0x20, 5}, std::pair{0x10, 1}}) {
        if ((body[5] & flag) == 0)
            continue;
        if (at >= *size || body[at] != length || *size - at - 1 < static_cast<std::size_t>(length))
            return false;
        if (flag == 0x20)
            layout.crc_at = at + 1;
        at += 1 + static_cast<std::size_t>(length);
    }
    if (at != *size)
        return false;
    layout.extended = body.first(*size);
    return true;
}

// The extended header of `layout` for the tag body `frames` followed by
// `padding` zero bytes: its padding size and CRC made anew.
std::vector<std::uint8_t> id3_extended_for(const id3_layout& layout, std::span<const std::uint8_t> frames, std::size_t padding)
{
    std::vector<std::uint8_t> out(layout.extended.begin(), layout.extended.end());
    if (layout.version == 3) {
        for (int i = 0; i < 4; ++i)
            out[layout.padding_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(padding >> (24 - 8 * i));
        if (layout.crc_at != 0) {
            const std::uint32_t crc = te::crc32(frames.data(), frames.size());  // of the frames alone
            for (int i = 0; i < 4; ++i)
                out[layout.crc_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        return out;
    }
    if (layout.crc_at != 0) {
        // Of frames and padding, as 35 bits in five syncsafe bytes.
        std::vector<std::uint8_t> body(frames.begin(), frames.end());
        body.resize(body.size() + padding, 0);
        const std::uint32_t crc = te::crc32(body.data(), body.size());
        for (int i = 0; i < 5; ++i)
            out[layout.crc_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (28 - 7 * i) & 0x7F);
    }
    return out;
}

bool is_id3_frame_id(std::span<const std::uint8_t> id)
{
    return std::all_of(id.begin(), id.end(), [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The frames of the tag's bytes `body` (after its header); none when one
// runs past the end, two hold a packet or what follows them is no padding.
std::optional<std::vector<id3_frame>> read_id3_frames(std::span<const std::uint8_t> body, std::uint8_t version)
{
    std::vector<id3_frame> frames;
    std::size_t at = 0;
    bool packet = false;
    while (body.size() - at >= id3_header_size && is_id3_frame_id(body.subspan(at, 4))) {
        const auto size = version == 4 ? id3_syncsafe(body, at + 4)
                                       : std::optional<std::uint32_t>(std::uint32_t{body[at + 4]} << 24
                                                                      | std::uint32_t{body[at + 5]} << 16
                                                                      | std::uint32_t{body[at + 6]} << 8 | body[at + 7]);
        if (!size || *size > body.size() - at - id3_header_size)
            return std::nullopt;
        const auto whole = body.subspan(at, id3_header_size + *size);
        const bool xmp = std::memcmp(whole.data(), "PRIV", 4) == 0 && *size > sizeof id3_xmp_owner
                         && std::memcmp(whole.data() + id3_header_size, id3_xmp_owner, sizeof id3_xmp_owner) == 0;
        if (xmp && packet)
            return std::nullopt;
        packet = packet || xmp;
        frames.push_back({whole, xmp});
        at += whole.size();
    }
    if (!std::all_of(body.begin() + static_cast<std::ptrdiff_t>(at), body.end(), [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    return frames;
}

// None for a tag this does not rewrite: another version (v2.2), the whole
// tag unsynchronised, a footer, an extended header read_id3_extended does
// not know, or frames that do not walk.
std::optional<id3_layout> read_id3_layout(std::span<const std::uint8_t> mp3)
{
    id3_layout layout;
    if (mp3.size() < id3_header_size || std::memcmp(mp3.data(), "ID3", 3) != 0)
        return layout;
    layout.version = mp3[3];
    const auto size = id3_syncsafe(mp3, 6);
    if ((layout.version != 3 && layout.version != 4) || (mp3[5] & ~id3_extended_flag & 0xF0) != 0 || !size
        || *size > mp3.size() - id3_header_size)
        return std::nullopt;
    layout.size = *size;
    const auto body = mp3.subspan(id3_header_size, layout.size);
    if ((mp3[5] & id3_extended_flag) != 0 && !read_id3_extended(body, layout))
        return std::nullopt;
    auto frames = read_id3_frames(body.subspan(layout.extended.size()), layout.version);
    if (!frames)
        return std::nullopt;
    layout.frames = std::move(*frames);
    return layout;
}

// The "PRIV" frame that holds `packet`, in the tag version's number form.
std::optional<std::vector<std::uint8_t>> id3_packet_frame(std::string_view packet, std::uint8_t version)
{
    const std::size_t size = sizeof id3_xmp_owner + packet.size();
    if (size > id3_max_size)
        return std::nullopt;
    std::vector<std::uint8_t> frame{'P', 'R', 'I', 'V'};
    put_id3_number(frame, static_cast<std::uint32_t>(size), version == 4);
    frame.insert(frame.end(), {0, 0});
    frame.insert(frame.end(), std::begin(id3_xmp_owner), std::end(id3_xmp_owner));
    frame.insert(frame.end(), packet.begin(), packet.end());
    return frame;
}

}  // namespace

std::string mp3_sidecar_reason(std::span<const std::uint8_t> mp3)
{
    if (mp3.size() < id3_header_size || std::memcmp(mp3.data(), "ID3", 3) != 0)
        return {};
    const auto size = id3_syncsafe(mp3, 6);
    if (!size || *size > mp3.size() - id3_header_size)
        return {};  // cut short: refused
    if (mp3[3] == 2)
        return "its ID3v2.2 tag has no frame for an XMP packet";
    if (mp3[3] != 3 && mp3[3] != 4)
        return "its ID3v2 tag is of a version (2." + std::to_string(mp3[3]) + ") this program does not write";
    if (mp3[5] & 0x80)
        return "its ID3v2 tag is unsynchronised as a whole";
    if (mp3[5] & 0x10)
        return "its ID3v2 tag has a footer";
    if (mp3[5] & 0x20)
        return "its ID3v2 tag is marked experimental";
    id3_layout layout;
    layout.version = mp3[3];
    if ((mp3[5] & id3_extended_flag) && !read_id3_extended(mp3.subspan(id3_header_size, *size), layout))
        return "its ID3v2 tag has an extended header of a kind this program does not rewrite";
    return {};
}

std::optional<std::string> mp3_packet(std::span<const std::uint8_t> mp3)
{
    const auto layout = read_id3_layout(mp3);
    if (!layout)
        return std::nullopt;
    for (const id3_frame& f : layout->frames)
        if (f.is_xmp)
            return std::string(reinterpret_cast<const char*>(f.whole.data()) + id3_header_size + sizeof id3_xmp_owner,
                               f.whole.size() - id3_header_size - sizeof id3_xmp_owner);
    return std::string();
}

std::optional<std::vector<std::uint8_t>> mp3_with_packet(std::span<const std::uint8_t> mp3, std::string_view packet)
{
    const auto layout = read_id3_layout(mp3);
    if (!layout)
        return std::nullopt;
    const std::uint8_t version = layout->version == 0 ? 3 : layout->version;
    const auto frame = id3_packet_frame(packet, version);
    if (!frame)
        return std::nullopt;
    std::vector<std::uint8_t> frames;
    bool placed = false;
    for (const id3_frame& f : layout->frames) {
        const auto& bytes = f.is_xmp ? std::span<const std::uint8_t>(*frame) : f.whole;
        frames.insert(frames.end(), bytes.begin(), bytes.end());
        placed = placed || f.is_xmp;
    }
    if (!placed)
        frames.insert(frames.end(), frame->begin(), frame->end());
    const std::size_t used = layout->extended.size() + frames.size();
    const std::size_t size = used <= layout->size ? layout->size : used + id3_grown_padding;
    if (size > id3_max_size)
        return std::nullopt;
    std::vector<std::uint8_t> out{'I', 'D', '3', version, 0, 0};
    if (layout->version != 0)
        std::copy(mp3.begin() + 4, mp3.begin() + 6, out.begin() + 4);  // revision and flags as they were
    put_id3_number(out, static_cast<std::uint32_t>(size), /*syncsafe_form=*/true);
    if (!layout->extended.empty()) {
        const auto extended = id3_extended_for(*layout, frames, size - used);
        out.insert(out.end(), extended.begin(), extended.end());
    }
    out.insert(out.end(), frames.begin(), frames.end());
    out.resize(id3_header_size + size, 0);
    const std::size_t audio_at = layout->version == 0 ? 0 : id3_header_size + layout->size;
    out.insert(out.end(), mp3.begin() + static_cast<std::ptrdiff_t>(audio_at), mp3.end());
    return out;
}

}  // namespace prop::xmp_io
