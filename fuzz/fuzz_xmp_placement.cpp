// Fuzz target: the XMP packet found and replaced in JPEG, PNG, classic
// TIFF, GIF, Photoshop, MP3 and AVI bytes. Every length and offset comes
// from the input; no read may leave it, a placed packet must read back as
// placed (a TIFF's with its padding made to fit its old place), and the
// rest of a JPEG must keep its start marker; a JPEG's multi-picture index
// is made true again without a change of length. The IPTC and EXIF blocks
// brought in line with an edit must walk again and take a second edit; so
// must a TIFF's IPTC blocks and first directory, a Photoshop document's
// IPTC and EXIF, an MP3's ID3, APE and ID3v1 tags (which then read as
// edited), an AVI's INFO texts (read back as set) and a Flash video's
// onMetaData texts (read back as set, its positions moved).
#include "metadata/flv_texts.h"
#include "metadata/xmp_placement.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// `packet` without the white space before its end marker.
std::string unpadded(std::string packet)
{
    const auto end = packet.rfind("<?xpacket end");
    if (end == std::string::npos)
        return packet;
    const auto kept = packet.find_last_not_of(" \t\r\n", end == 0 ? 0 : end - 1);
    return packet.erase(kept == std::string::npos ? 0 : kept + 1, end - (kept == std::string::npos ? 0 : kept + 1));
}

constexpr std::string_view packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";

// A JPEG's packet, extended packet and multi-picture index.
void check_jpeg(std::span<const std::uint8_t> bytes)
{
    if (prop::xmp_io::jpeg_packet(bytes)) {
        const auto out = prop::xmp_io::jpeg_with_packet(bytes, packet);
        if (!out || prop::xmp_io::jpeg_packet(*out) != std::string(packet))
            std::abort();
        if (prop::xmp_io::jpeg_with_mpf_kept(bytes, *out).size() != out->size())
            std::abort();
    }
    constexpr std::string_view guid = "0123456789ABCDEF0123456789ABCDEF";
    if (prop::xmp_io::jpeg_extended_packet(bytes, guid)) {
        const auto out = prop::xmp_io::jpeg_with_extended(bytes, guid, packet);
        if (out && prop::xmp_io::jpeg_extended_packet(*out, guid) != std::string(packet))
            std::abort();
    }
}

// PNG, GIF, Photoshop, MP3 and AVI packets, and why an MP3 or AVI keeps
// its packet in a sidecar: no reason for one whose packet is placed.
void check_placements(std::span<const std::uint8_t> bytes)
{
    if (prop::xmp_io::png_packet(bytes)) {
        const auto out = prop::xmp_io::png_with_packet(bytes, packet);
        if (!out || prop::xmp_io::png_packet(*out) != std::string(packet))
            std::abort();
    }
    using packet_of = std::optional<std::string> (*)(std::span<const std::uint8_t>);
    using with_packet = std::optional<std::vector<std::uint8_t>> (*)(std::span<const std::uint8_t>, std::string_view);
    const std::pair<packet_of, with_packet> placements[] = {
        {&prop::xmp_io::gif_packet, &prop::xmp_io::gif_with_packet},
        {&prop::xmp_io::psd_packet, &prop::xmp_io::psd_with_packet},
        {&prop::xmp_io::mp3_packet, &prop::xmp_io::mp3_with_packet},
        {&prop::xmp_io::avi_packet, &prop::xmp_io::avi_with_packet},
    };
    for (const auto& [packet_of_bytes, place] : placements) {
        if (!packet_of_bytes(bytes))
            continue;
        const auto out = place(bytes, packet);
        if (out && packet_of_bytes(*out) != std::string(packet))
            std::abort();
    }
    if (!prop::xmp_io::mp3_sidecar_reason(bytes).empty() && prop::xmp_io::mp3_packet(bytes))
        std::abort();
    if (!prop::xmp_io::avi_sidecar_reason(bytes).empty() && !prop::xmp_io::avi_packet(bytes))
        std::abort();
}

// A TIFF's packet, bare and wrapped with padding.
void check_tiff(std::span<const std::uint8_t> bytes)
{
    if (!prop::xmp_io::tiff_packet(bytes))
        return;
    constexpr std::string_view wrapped = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>\n <?xpacket end='w'?>";
    for (const std::string_view placed : {packet, wrapped}) {
        const auto out = prop::xmp_io::tiff_with_packet(bytes, placed);
        const auto read = out ? prop::xmp_io::tiff_packet(*out) : std::nullopt;
        if (out && (!read || unpadded(*read) != unpadded(std::string(placed))))
            std::abort();
    }
}

// The IPTC and EXIF blocks of a JPEG brought in line with an edit walk
// again and take a second edit.
void check_legacy(std::span<const std::uint8_t> bytes)
{
    prop::xmp_io::legacy_edit edit;
    edit.iptc.push_back({25, [](const std::vector<std::string>& old) {
                             std::vector<std::string> kept(old.begin(), old.begin() + (old.empty() ? 0 : 1));
                             kept.emplace_back("tag");
                             return kept;
                         }});
    edit.iptc.push_back({120, [](const std::vector<std::string>&) { return std::vector<std::string>(); }});
    edit.description = std::string(bytes.size() % 7, 'd');
    edit.add_gps = bytes.size() % 2 == 0;
    if (const auto out = prop::xmp_io::jpeg_with_legacy(bytes, edit); out && !prop::xmp_io::jpeg_with_legacy(*out, edit))
        std::abort();
}

// A Flash video's onMetaData texts set and removed read back as set, and
// its positions moved after them (a copy of the bytes as the original).
void check_flv(std::span<const std::uint8_t> bytes)
{
    const std::vector<prop::flv::text_change> changes = {
        {"title", std::string(bytes.size() % 50, 't')}, {"artist", std::nullopt}, {"Comment", "c"}};
    const auto out = prop::flv::with_texts(bytes, changes);
    if (!out)
        return;
    const auto texts = prop::flv::meta_texts(*out);
    if (!texts || !prop::flv::with_positions_of(bytes, *out))
        std::abort();
    for (const auto& [name, text] : *texts)
        if (name == "artist" || (name == "title" && text != changes[0].text))
            std::abort();
}

// A TIFF's IPTC blocks and first directory, an MP3's tags and an AVI's
// INFO texts brought in line with an edit.
void check_media_tags(std::span<const std::uint8_t> bytes)
{
    prop::xmp_io::legacy_edit edit;
    edit.iptc.push_back({5, [](const std::vector<std::string>&) { return std::vector<std::string>{"title"}; }});
    edit.iptc.push_back({25, [](const std::vector<std::string>& old) {
                             return std::vector<std::string>(old.begin(), old.begin() + (old.empty() ? 0 : 1));
                         }});
    if (const auto out = prop::xmp_io::tiff_with_iptc(bytes, edit); out && !prop::xmp_io::tiff_with_iptc(*out, edit))
        std::abort();
    edit.description = std::string(bytes.size() % 5, 'd');
    edit.exif_entries.push_back({315, 2, [&](std::span<const std::uint8_t> old) {
                                     std::vector<std::uint8_t> value(old.begin(), old.end());
                                     value.resize(bytes.size() % 9, 'a');
                                     return value;
                                 }});
    edit.exif_entries.push_back({0x9C9E, 1, [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>(); }});
    if (const auto out = prop::xmp_io::tiff_with_exif_entries(bytes, edit);
        out && !prop::xmp_io::tiff_with_exif_entries(*out, edit))
        std::abort();
    if (const auto out = prop::xmp_io::psd_with_legacy(bytes, edit); out && !prop::xmp_io::psd_with_legacy(*out, edit))
        std::abort();
    check_flv(bytes);
    const std::vector<prop::xmp_io::id3_change> changes = {
        {"TIT2", std::string(bytes.size() % 40, 't')}, {"TPE1", std::nullopt}, {"COMM", "c\xC3\xA9"},
        {"POPM", std::to_string(bytes.size() % 6)},    {"TYER", std::nullopt}, {"TCON", "Jazz"},
    };
    if (prop::xmp_io::mp3_packet(bytes)) {
        const auto out = prop::xmp_io::mp3_with_frames(bytes, changes);
        if (out && !prop::xmp_io::mp3_frames_differ(*out, changes).empty())
            std::abort();
    }
    const std::string title(bytes.size() % 3 == 0 ? 0 : bytes.size() % 300, 'n');
    if (const auto out = prop::xmp_io::avi_with_info(bytes, {{"INAM", title}, {"IART", ""}})) {
        const auto read = prop::xmp_io::avi_info_text(*out, "INAM");
        const auto artist = prop::xmp_io::avi_info_text(*out, "IART");
        if ((read && *read != title) || (artist && !artist->empty()))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    check_jpeg(bytes);
    check_placements(bytes);
    check_tiff(bytes);
    check_legacy(bytes);
    check_media_tags(bytes);
    return 0;
}
