// metadata/xmp_placement.h: the XMP packet of a JPEG or of a classic TIFF
// (DNG too) found in the file's bytes, and the file's bytes with another
// packet in its place, everything else kept byte for byte. The XMP
// toolkit's file handlers reconcile the packet with EXIF and IPTC on every
// write (they blank date seconds, round GPS, drop entries, add IPTC), which
// a metadata edit must not do; these place the packet themselves. Every
// length and offset read from the file is checked before use. Pure
// functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prop::xmp_io {

// The JPEG's XMP packet (empty when it has none). None when the bytes are
// no JPEG whose segments walk cleanly up to the first scan, or hold
// extended XMP (a packet split over several segments) or two packets.
std::optional<std::string> jpeg_packet(std::span<const std::uint8_t> jpeg);

// The JPEG with `packet` in its XMP segment; a JPEG without one gets a new
// segment after its leading JFIF and EXIF segments. None when jpeg_packet
// gives none or the packet does not fit in one segment (65,504 bytes).
std::optional<std::vector<std::uint8_t>> jpeg_with_packet(std::span<const std::uint8_t> jpeg,
                                                          std::string_view packet);

// The XMP packet (tag 700 of the first directory) of a classic TIFF, in
// either byte order (empty when it has none). None for bytes that are no
// classic TIFF (BigTIFF too) or whose first directory or packet lies
// outside them.
std::optional<std::string> tiff_packet(std::span<const std::uint8_t> tiff);

// The TIFF with `packet` appended (at an even offset) as its XMP: an entry
// for tag 700 is pointed at it, or, when the first directory has none, a
// copy of that directory with the entry added is appended too and the
// header pointed at it. None when tiff_packet gives none or the result
// would pass 4 GiB.
std::optional<std::vector<std::uint8_t>> tiff_with_packet(std::span<const std::uint8_t> tiff,
                                                          std::string_view packet);

}  // namespace prop::xmp_io
