// metadata/raw_previews.h: the preview pictures a TIFF-based camera raw
// file (DNG, CR2, NEF, ARW, PEF and their kin) stores beside its sensor
// data, found by walking its directories: the chain from IFD 0 and the
// SubIFDs of each directory in it. Cameras store two or three: a small
// thumbnail (often uncompressed 8-bit RGB in IFD 0), a medium or full-size
// JPEG, and the sensor data itself, which is never reported. Knowing each
// preview's size lets a thumbnail read the smallest one that is large
// enough, and only its bytes.
//
// The walk is one te::tiff_walk (at most 32 directories and 8192 entries,
// overlapping directories refused); every preview reported lies wholly in
// the source: each strip range was checked (64-bit) against its size, and
// a JPEG's frame header was read from its bytes. A crafted file thus costs
// a few bounded reads. Pure function of the source, any thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace te {

struct raw_preview {
    enum class coding : std::uint8_t {
        jpeg,  // one baseline or progressive 8-bit JPEG stream: `strips` holds its one block
        rgb,   // uncompressed 8-bit RGB, pixels interleaved, rows top down across `strips`
    };

    coding kind = coding::jpeg;
    std::uint32_t width = 0;   // pixels (a JPEG's from its frame header)
    std::uint32_t height = 0;  // pixels
    std::uint32_t rows_per_strip = 0;  // rgb: rows in each strip but the last
    std::vector<byte_block> strips;    // in the source, in row order; each within its size

    // The picture bytes a thumbnail reads: the JPEG stream, or the pixel
    // bytes of every strip.
    std::uint64_t byte_count() const;

    friend bool operator==(const raw_preview&, const raw_preview&) = default;
};

// Previews with more strips than this are not reported (cameras write one,
// or one per few rows of a small thumbnail).
constexpr std::size_t max_preview_strips = 1024;

// The largest side of a reported preview.
constexpr std::uint32_t max_preview_side = 32767;

// The previews of `source` in directory order: each directory in the chain
// from IFD 0, then its SubIFDs (one level). A directory is a preview when
// it is no DNG's main picture (in a DNG only NewSubFileType 1 directories
// count) and holds either a JPEG stream (compression 6 or 7, or the
// JPEGInterchangeFormat pair) whose frame header is 8-bit baseline or
// progressive with 1 or 3 components, or uncompressed 8-bit RGB with
// contiguous samples and strips that hold every row. Empty for a source
// that is no TIFF structure.
std::vector<raw_preview> find_raw_previews(const byte_source_i& source);

// The index in `previews` of the one a thumbnail fitted into
// `box_width` x `box_height` should come from: the one of fewest pixels
// that still reaches the box (at least as wide or as high), so that it is
// only ever scaled down; none when every preview is smaller than the box.
[[nodiscard]] std::optional<std::size_t> choose_raw_preview(const std::vector<raw_preview>& previews, std::uint32_t box_width,
                                              std::uint32_t box_height);

}  // namespace te
