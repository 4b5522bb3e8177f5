// metadata/xmp_in_mp3.cpp: the XMP packet of an MP3, found and replaced in
// its ID3v2 tag.
//
// The packet is a "PRIV" frame owned by "XMP" in an ID3v2.3 or v2.4 tag at
// the start of the file. A new packet replaces that frame or follows the
// tag's last frame; every other frame keeps its bytes and its order, the
// ID3v1 block at the end and the audio are kept as they were, and the tag
// keeps its size while the frames fit in it (its padding shrinks), so the
// audio does not move. A file without an ID3v2 tag gets a v2.3 tag that
// holds the packet alone.
#include "metadata/xmp_placement.h"

#include <algorithm>
#include <cstring>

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
};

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
// tag unsynchronised, an extended header or footer, or frames that do not walk.
std::optional<id3_layout> read_id3_layout(std::span<const std::uint8_t> mp3)
{
    id3_layout layout;
    if (mp3.size() < id3_header_size || std::memcmp(mp3.data(), "ID3", 3) != 0)
        return layout;
    layout.version = mp3[3];
    const auto size = id3_syncsafe(mp3, 6);
    if ((layout.version != 3 && layout.version != 4) || (mp3[5] & 0xF0) != 0 || !size
        || *size > mp3.size() - id3_header_size)
        return std::nullopt;
    layout.size = *size;
    auto frames = read_id3_frames(mp3.subspan(id3_header_size, layout.size), layout.version);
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
    const std::size_t size = frames.size() <= layout->size ? layout->size : frames.size() + id3_grown_padding;
    if (size > id3_max_size)
        return std::nullopt;
    std::vector<std::uint8_t> out{'I', 'D', '3', version, 0, 0};
    if (layout->version != 0)
        std::copy(mp3.begin() + 4, mp3.begin() + 6, out.begin() + 4);  // revision and flags as they were
    put_id3_number(out, static_cast<std::uint32_t>(size), /*syncsafe_form=*/true);
    out.insert(out.end(), frames.begin(), frames.end());
    out.resize(id3_header_size + size, 0);
    const std::size_t audio_at = layout->version == 0 ? 0 : id3_header_size + layout->size;
    out.insert(out.end(), mp3.begin() + static_cast<std::ptrdiff_t>(audio_at), mp3.end());
    return out;
}

}  // namespace prop::xmp_io
