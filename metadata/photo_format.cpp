// metadata/photo_format.cpp: format detection from the first two bytes.
#include "metadata/photo_format.h"

namespace pix {

format_code detect_format(std::span<const std::uint8_t> bytes)
{
    // Must come first: the tests below index bytes[0] and bytes[1], and a span does not check its
    // bounds.
    if (bytes.size() < 2)
        return format_none;
    const auto pair = [&](char a, char b) {
        return bytes[0] == static_cast<std::uint8_t>(a) && bytes[1] == static_cast<std::uint8_t>(b);
    };
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return format_jpeg;
    if (pair('B', 'M'))
        return format_bmp;
    if (bytes[0] == 0x89 && bytes[1] == 'P')
        return format_png;
    if (pair('I', 'I') || pair('M', 'M'))
        return format_tiff;
    if (pair('G', 'I'))
        return format_gif;
    if (pair('R', 'I'))
        return format_riff;
    return format_none;
}

const char* format_name(format_code code)
{
    // format_riff has no case and so yields "Unknown"; the photo reader uses "WEBP" instead when
    // the scan found that form. The literals last as long as the program, so they can be interned
    // as static text.
    switch (code) {
    case format_jpeg: return "JPEG";
    case format_bmp: return "BMP";
    case format_png: return "PNG";
    case format_tiff: return "TIFF";
    case format_gif: return "GIF";
    default: return "Unknown";
    }
}

}  // namespace pix
