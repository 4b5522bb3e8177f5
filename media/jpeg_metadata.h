// media/jpeg_metadata.h: the metadata segments of a JPEG carried into a
// new JPEG of the same photo. A re-encoded photo would otherwise lose its
// capture date, camera and GPS (EXIF) and its colour profile (ICC).
// Pure functions over bytes in memory; every length read from the source is
// checked before use. Any thread.
#pragma once

#include "foundation/blob.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pix {

// The APP1 "Exif" segment and the APP2 "ICC_PROFILE" segments of the JPEG
// `source`, each whole (marker, length and payload), found before its first
// scan. Walking stops at the first malformed segment, keeping what was found.
struct jpeg_metadata_segments {
    std::vector<std::uint8_t> exif;                // empty when there is none
    std::vector<std::vector<std::uint8_t>> icc;    // in file order
};
jpeg_metadata_segments find_metadata_segments(std::span<const std::uint8_t> source);

// `encoded` (a JPEG just written by the encoder) with the segments of
// `source` inserted after its start marker and JFIF segment. The EXIF is
// corrected for the new picture: Orientation 1, PixelXDimension and
// PixelYDimension `width` and `height` (each by its own type and byte
// order), the embedded thumbnail dropped and its bytes zeroed. Returns
// `encoded` unchanged when the source has no such segment or `encoded` does
// not begin with a start marker.
te::blob with_source_metadata(const te::blob& encoded, std::span<const std::uint8_t> source, std::uint32_t width,
                              std::uint32_t height);

}  // namespace pix
