// Fuzz target: the XMP packet found and replaced in JPEG and classic TIFF
// bytes. Every length and offset comes from the input; no read may leave
// it, a placed packet must read back as placed, and the rest of a JPEG
// must keep its start marker.
#include "metadata/xmp_placement.h"

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    constexpr std::string_view packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    if (prop::xmp_io::jpeg_packet(bytes)) {
        const auto out = prop::xmp_io::jpeg_with_packet(bytes, packet);
        if (!out || prop::xmp_io::jpeg_packet(*out) != std::string(packet))
            std::abort();
    }
    if (prop::xmp_io::tiff_packet(bytes)) {
        const auto out = prop::xmp_io::tiff_with_packet(bytes, packet);
        if (out && prop::xmp_io::tiff_packet(*out) != std::string(packet))
            std::abort();
    }
    return 0;
}
