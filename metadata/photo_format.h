// metadata/photo_format.h: the format codes of encoded pictures and their
// detection from a file's first two bytes. The codes are stored with
// thumbnails and handed between the codecs and the metadata readers, so their
// values never change. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <span>

namespace pix {

// Format codes of encoded pictures; 0 means none.
enum format_code : std::int32_t {
    format_none = 0,
    format_jpeg = 1,
    format_bmp = 2,
    format_png = 3,
    format_tiff = 4,
    format_gif = 5,
    format_riff = 6,
};

// The format code named by the first two bytes of `bytes`: FF D8 JPEG, "BM"
// BMP, 0x89 'P' PNG, "II" or "MM" TIFF, "GI" GIF, "RI" RIFF; format_none for
// anything else or for fewer than two bytes. Reads nothing beyond two bytes.
format_code detect_format(std::span<const std::uint8_t> bytes);

// The name stored as a photo's Format: "JPEG", "BMP", "PNG", "TIFF" or
// "GIF"; "Unknown" for any other code.
const char* format_name(format_code code);

}  // namespace pix
