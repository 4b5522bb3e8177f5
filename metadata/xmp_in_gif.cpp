// metadata/xmp_in_gif.cpp: the XMP packet of a GIF, found and replaced
// among its blocks.
//
// A GIF holds its packet in an application extension named "XMP DataXMP":
// the packet's bytes stand there raw, followed by a 258-byte trailer
// (0x01, 0xFF down to 0x00, and the block terminator) that leads a reader
// walking sub-blocks from anywhere inside the packet to the extension's
// end. A new packet is a new extension in place of the old one, never a
// rewrite in place: the blocks after it keep their bytes and their place
// relative to each other.
#include "metadata/xmp_placement.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace prop::xmp_io {

namespace {

constexpr std::string_view gif_xmp_name{"XMP DataXMP"};
constexpr std::size_t gif_trailer_size = 258;

// The trailer that ends a GIF's XMP extension.
const std::array<std::uint8_t, gif_trailer_size>& gif_magic_trailer()
{
    static const auto trailer = [] {
        std::array<std::uint8_t, gif_trailer_size> t{};
        t[0] = 0x01;
        for (std::size_t i = 1; i <= 256; ++i)
            t[i] = static_cast<std::uint8_t>(256 - i);
        t[257] = 0x00;
        return t;
    }();
    return trailer;
}

// Where a GIF's blocks put its packet: the XMP extension (from its 0x21 to
// the end of its trailer) and the packet inside it, or none; and the
// trailer byte (0x3B) that ends the file's blocks.
struct gif_layout {
    bool has_packet = false;
    std::size_t extension_at = 0;
    std::size_t packet_at = 0;
    std::size_t packet_end = 0;
    std::size_t extension_end = 0;
    std::size_t end_at = 0;
};

// Skips the data sub-blocks at `at` up to their terminator; the position
// after it, or none when they run past the end.
std::optional<std::size_t> skip_sub_blocks(std::span<const std::uint8_t> gif, std::size_t at)
{
    for (;;) {
        if (at >= gif.size())
            return std::nullopt;
        const std::size_t n = gif[at];
        ++at;
        if (n == 0)
            return at;
        at += n;
    }
}

// Skips an image descriptor at `at` with its colour table and picture data.
std::optional<std::size_t> skip_image(std::span<const std::uint8_t> gif, std::size_t at)
{
    if (gif.size() - at < 11)
        return std::nullopt;
    const std::uint8_t packed = gif[at + 9];
    at += 10;
    if (packed & 0x80)
        at += 3 * (std::size_t{2} << (packed & 7));
    if (at >= gif.size())
        return std::nullopt;
    return skip_sub_blocks(gif, at + 1);  // after the LZW code size
}

bool is_xmp_extension(std::span<const std::uint8_t> gif, std::size_t at)
{
    return gif.size() - at >= 3 + gif_xmp_name.size() && gif[at + 1] == 0xFF && gif[at + 2] == gif_xmp_name.size()
           && std::memcmp(gif.data() + at + 3, gif_xmp_name.data(), gif_xmp_name.size()) == 0;
}

// Records the XMP extension at `at` in `layout`; false when its packet has
// no trailer after it.
bool read_xmp_extension(std::span<const std::uint8_t> gif, std::size_t at, gif_layout& layout)
{
    const std::size_t packet_at = at + 3 + gif_xmp_name.size();
    const auto& trailer = gif_magic_trailer();
    const auto found = std::search(gif.begin() + static_cast<std::ptrdiff_t>(packet_at), gif.end(), trailer.begin(),
                                   trailer.end());
    if (found == gif.end())
        return false;
    layout.has_packet = true;
    layout.extension_at = at;
    layout.packet_at = packet_at;
    layout.packet_end = static_cast<std::size_t>(found - gif.begin());
    layout.extension_end = layout.packet_end + gif_trailer_size;
    return true;
}

// The blocks of a GIF up to its trailer byte; none for bytes that are no
// GIF, whose blocks run past the end or hold two packets.
std::optional<gif_layout> walk_blocks(std::span<const std::uint8_t> gif)
{
    if (gif.size() < 14 || std::memcmp(gif.data(), "GIF8", 4) != 0)
        return std::nullopt;
    gif_layout layout;
    std::size_t at = 13;
    if (gif[10] & 0x80)
        at += 3 * (std::size_t{2} << (gif[10] & 7));
    while (at < gif.size()) {
        std::optional<std::size_t> next;
        if (gif[at] == 0x3B) {
            layout.end_at = at;
            return layout;
        }
        if (gif[at] == 0x2C) {
            next = skip_image(gif, at);
        } else if (gif[at] == 0x21 && is_xmp_extension(gif, at)) {
            if (layout.has_packet || !read_xmp_extension(gif, at, layout))
                return std::nullopt;
            next = layout.extension_end;
        } else if (gif[at] == 0x21 && gif.size() - at >= 3) {
            next = skip_sub_blocks(gif, at + 2);
        }
        if (!next)
            return std::nullopt;
        at = *next;
    }
    return std::nullopt;  // no trailer byte
}

}  // namespace

std::optional<std::string> gif_packet(std::span<const std::uint8_t> gif)
{
    const auto layout = walk_blocks(gif);
    if (!layout)
        return std::nullopt;
    if (!layout->has_packet)
        return std::string();
    return std::string(reinterpret_cast<const char*>(gif.data()) + layout->packet_at,
                       layout->packet_end - layout->packet_at);
}

std::optional<std::vector<std::uint8_t>> gif_with_packet(std::span<const std::uint8_t> gif, std::string_view packet)
{
    const auto layout = walk_blocks(gif);
    // A NUL would end the sub-blocks of a reader that walks the packet.
    if (!layout || packet.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::size_t cut = layout->has_packet ? layout->extension_at : layout->end_at;
    const std::size_t resume = layout->has_packet ? layout->extension_end : layout->end_at;
    const auto& trailer = gif_magic_trailer();
    std::vector<std::uint8_t> out;
    out.reserve(gif.size() - (resume - cut) + 3 + gif_xmp_name.size() + packet.size() + trailer.size());
    out.insert(out.end(), gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(cut));
    out.insert(out.end(), {0x21, 0xFF, static_cast<std::uint8_t>(gif_xmp_name.size())});
    out.insert(out.end(), gif_xmp_name.begin(), gif_xmp_name.end());
    out.insert(out.end(), packet.begin(), packet.end());
    out.insert(out.end(), trailer.begin(), trailer.end());
    out.insert(out.end(), gif.begin() + static_cast<std::ptrdiff_t>(resume), gif.end());
    return out;
}

}  // namespace prop::xmp_io
