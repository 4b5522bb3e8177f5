// metadata/xmp_in_psd.cpp: the XMP packet of a Photoshop document, found
// and replaced among its image resources.
//
// A document is its 26-byte header, then three sections that each begin
// with their 32-bit big-endian length: colour mode data, image resources,
// and (up to the end) layers and pixels. The packet is the resource 0x0424;
// a new packet replaces that resource or follows the last one, the
// resources section's length changes with it, and every other byte (EXIF,
// IPTC and copyright resources, layers, pixels) is kept as it was.
#include "metadata/xmp_placement.h"

#include "metadata/photoshop_resources.h"

#include <cstring>

namespace prop::xmp_io {

namespace {

constexpr std::size_t psd_header_size = 26;

std::uint32_t psd_be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void put_psd_be32(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// Where a document keeps its image resources: the section's length field
// and its resources.
struct psd_layout {
    std::size_t length_at = 0;
    std::span<const std::uint8_t> section;
    std::vector<te::photoshop_resource> resources;
};

// None for bytes that are no Photoshop document (version 1 or 2) or whose
// first two sections run past the end or do not walk.
std::optional<psd_layout> read_psd_layout(std::span<const std::uint8_t> psd)
{
    if (psd.size() < psd_header_size + 8 || std::memcmp(psd.data(), "8BPS", 4) != 0 || psd[4] != 0
        || (psd[5] != 1 && psd[5] != 2))
        return std::nullopt;
    const std::uint64_t colour_size = psd_be32(psd, psd_header_size);
    if (colour_size > psd.size() - psd_header_size - 8)
        return std::nullopt;
    psd_layout layout;
    layout.length_at = psd_header_size + 4 + static_cast<std::size_t>(colour_size);
    const std::uint64_t length = psd_be32(psd, layout.length_at);
    if (length > psd.size() - layout.length_at - 4)
        return std::nullopt;
    layout.section = psd.subspan(layout.length_at + 4, static_cast<std::size_t>(length));
    auto resources = te::photoshop_resource_list(layout.section);
    if (!resources)
        return std::nullopt;
    int packets = 0;
    for (const te::photoshop_resource& r : *resources)
        packets += r.id == te::photoshop_xmp ? 1 : 0;
    if (packets > 1)
        return std::nullopt;
    layout.resources = std::move(*resources);
    return layout;
}

const te::photoshop_resource* psd_packet_resource(const psd_layout& layout)
{
    for (const te::photoshop_resource& r : layout.resources)
        if (r.id == te::photoshop_xmp)
            return &r;
    return nullptr;
}

}  // namespace

std::optional<std::string> psd_packet(std::span<const std::uint8_t> psd)
{
    const auto layout = read_psd_layout(psd);
    if (!layout)
        return std::nullopt;
    const te::photoshop_resource* r = psd_packet_resource(*layout);
    if (r == nullptr)
        return std::string();
    return std::string(reinterpret_cast<const char*>(r->data.data()), r->data.size());
}

std::optional<std::vector<std::uint8_t>> psd_with_packet(std::span<const std::uint8_t> psd, std::string_view packet)
{
    const auto layout = read_psd_layout(psd);
    if (!layout || packet.size() > 0x7FFF0000u)
        return std::nullopt;
    const te::photoshop_resource* old = psd_packet_resource(*layout);
    const std::uint8_t* section = layout->section.data();
    const std::size_t cut = old ? static_cast<std::size_t>(old->whole.data() - section)
                                : layout->resources.empty() ? 0
                                                            : static_cast<std::size_t>(layout->resources.back().whole.data()
                                                                                       + layout->resources.back().whole.size() - section);
    const std::size_t resume = old ? cut + old->whole.size() : cut;
    std::vector<std::uint8_t> resource{'8', 'B', 'I', 'M', 0x04, 0x24, 0, 0};
    put_psd_be32(resource, packet.size());
    resource.insert(resource.end(), packet.begin(), packet.end());
    if (packet.size() % 2 == 1)
        resource.push_back(0);
    const std::uint64_t length = layout->section.size() - (resume - cut) + resource.size();
    if (length > 0xFFFFFFFFu)
        return std::nullopt;
    const std::size_t section_at = layout->length_at + 4;
    std::vector<std::uint8_t> out;
    out.reserve(psd.size() + resource.size());
    out.insert(out.end(), psd.begin(), psd.begin() + static_cast<std::ptrdiff_t>(layout->length_at));
    put_psd_be32(out, length);
    out.insert(out.end(), psd.begin() + static_cast<std::ptrdiff_t>(section_at),
               psd.begin() + static_cast<std::ptrdiff_t>(section_at + cut));
    out.insert(out.end(), resource.begin(), resource.end());
    out.insert(out.end(), psd.begin() + static_cast<std::ptrdiff_t>(section_at + resume), psd.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> psd_iptc(std::span<const std::uint8_t> psd)
{
    const auto layout = read_psd_layout(psd);
    if (!layout)
        return std::nullopt;
    std::vector<std::uint8_t> iptc;
    for (const te::photoshop_resource& r : layout->resources)
        if (r.id == te::photoshop_iptc)
            iptc.insert(iptc.end(), r.data.begin(), r.data.end());
    return iptc;
}

namespace {

// The resources `section` with the first directory of each EXIF resource
// changed by `edit`; none when one does not walk.
std::optional<std::vector<std::uint8_t>> with_exif_entries(std::span<const std::uint8_t> section, const legacy_edit& edit)
{
    const auto resources = te::photoshop_resource_list(section);
    if (!resources)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    std::size_t end = 0;
    for (const te::photoshop_resource& r : *resources) {
        end = static_cast<std::size_t>(r.whole.data() + r.whole.size() - section.data());
        if (r.id != te::photoshop_exif) {
            out.insert(out.end(), r.whole.begin(), r.whole.end());
            continue;
        }
        const auto tiff = tiff_with_exif_entries(r.data, edit);
        if (!tiff || tiff->size() > 0x7FFF0000u)
            return std::nullopt;
        // The resource's own header (signature, id, name) but its length.
        const auto header = static_cast<std::size_t>(r.data.data() - r.whole.data()) - 4;
        out.insert(out.end(), r.whole.begin(), r.whole.begin() + static_cast<std::ptrdiff_t>(header));
        put_psd_be32(out, tiff->size());
        out.insert(out.end(), tiff->begin(), tiff->end());
        if (tiff->size() % 2 == 1)
            out.push_back(0);
    }
    out.insert(out.end(), section.begin() + static_cast<std::ptrdiff_t>(end), section.end());
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> psd_with_legacy(std::span<const std::uint8_t> psd, const legacy_edit& edit)
{
    const auto layout = read_psd_layout(psd);
    if (!layout)
        return std::nullopt;
    const auto iptc = photoshop_with_iptc(layout->section, edit, false);
    const auto section = iptc ? with_exif_entries(*iptc, edit) : std::nullopt;
    if (!section || section->size() > 0xFFFFFFFFu)
        return std::nullopt;
    const std::size_t section_at = layout->length_at + 4;
    std::vector<std::uint8_t> out(psd.begin(), psd.begin() + static_cast<std::ptrdiff_t>(layout->length_at));
    put_psd_be32(out, section->size());
    out.insert(out.end(), section->begin(), section->end());
    out.insert(out.end(), psd.begin() + static_cast<std::ptrdiff_t>(section_at + layout->section.size()), psd.end());
    return out;
}

}  // namespace prop::xmp_io
