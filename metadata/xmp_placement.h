// metadata/xmp_placement.h: the XMP packet of a JPEG, a PNG or a classic
// TIFF (DNG too) found in the file's bytes, and the file's bytes with another
// packet in its place, everything else kept byte for byte. The XMP
// toolkit's file handlers reconcile the packet with EXIF and IPTC on every
// write (they blank date seconds, round GPS, drop entries, add IPTC), which
// a metadata edit must not do; these place the packet themselves. Every
// length and offset read from the file is checked before use. Pure
// functions, any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prop::xmp_io {

// The JPEG's XMP packet (empty when it has none). None when the bytes are
// no JPEG whose segments walk cleanly up to the first scan, or hold
// extended XMP (a packet split over several segments) or two packets.
[[nodiscard]] std::optional<std::string> jpeg_packet(std::span<const std::uint8_t> jpeg);

// The JPEG with `packet` in its XMP segment; a JPEG without one gets a new
// segment after its leading JFIF and EXIF segments. None when jpeg_packet
// gives none or the packet does not fit in one segment (65,504 bytes).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpeg_with_packet(std::span<const std::uint8_t> jpeg,
                                                          std::string_view packet);

// The XMP packet (tag 700 of the first directory) of a classic TIFF, in
// either byte order (empty when it has none). None for bytes that are no
// classic TIFF (BigTIFF too) or whose first directory or packet lies
// outside them.
[[nodiscard]] std::optional<std::string> tiff_packet(std::span<const std::uint8_t> tiff);

// The TIFF with `packet` appended (at an even offset) as its XMP: an entry
// for tag 700 is pointed at it, or, when the first directory has none, a
// copy of that directory with the entry added is appended too and the
// header pointed at it. None when tiff_packet gives none or the result
// would pass 4 GiB.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> tiff_with_packet(std::span<const std::uint8_t> tiff,
                                                          std::string_view packet);

// The PNG's XMP packet (the text of its "iTXt" chunk with the keyword
// "XML:com.adobe.xmp"; empty when it has none). None when the bytes are no
// PNG whose chunks walk cleanly from "IHDR" to "IEND", or hold two such
// chunks or a compressed one.
[[nodiscard]] std::optional<std::string> png_packet(std::span<const std::uint8_t> png);

// The PNG with `packet` as the text of that chunk (not compressed); a PNG
// without one gets it right after its header chunk. None when png_packet
// gives none or the packet does not fit in one chunk.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> png_with_packet(std::span<const std::uint8_t> png, std::string_view packet);

}  // namespace prop::xmp_io

namespace prop::xmp_io {

// What an edit changes in a JPEG's IPTC and EXIF blocks besides its XMP,
// so that readers, which take those blocks into account, read the new
// values. Texts are UTF-8.
struct legacy_edit {
    // A record-2 dataset and its new values given the old ones (in file
    // order); no values removes the dataset.
    struct iptc_change {
        std::uint8_t dataset = 0;
        std::function<std::vector<std::string>(const std::vector<std::string>&)> values;
    };
    std::vector<iptc_change> iptc;
    // ImageDescription (270) of the first directory: empty removes it.
    std::optional<std::string> description;
    // A GPS directory for an EXIF block that has none: degrees, minutes and
    // seconds of latitude and longitude and their hemispheres.
    bool add_gps = false;
    std::uint32_t latitude[3] = {};
    std::uint32_t longitude[3] = {};
    bool south = false;
    bool west = false;
};

// The JPEG with `edit` applied: the IPTC resource (0x0404) of its Photoshop
// APP13 segments rewritten (a missing "1:90" coded character set declared
// UTF-8; a new APP13 segment when the file has none and a value is set),
// the IPTC digest (0x0425) dropped as it no longer matches, and the EXIF
// block's first directory changed (values that do not fit where they are
// go after the block's end, a directory that gains or loses entries is
// copied there). Every other resource, dataset, entry and segment is kept
// byte for byte. None when the bytes are no JPEG this writes, when its
// APP13 or EXIF bytes do not walk cleanly, or when a block would no longer
// fit its segments; the caller then leaves the blocks as they are.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpeg_with_legacy(std::span<const std::uint8_t> jpeg,
                                                          const legacy_edit& edit);

}  // namespace prop::xmp_io
