// media/surface.h: pix::surface, a decoded picture: 32-bit pixels (bytes
// blue, green, red, alpha) in rows padded to 16 bytes, with a has-alpha flag
// and, for video frames, a presentation time.
//
// Invariants of an allocated surface:
//  1. stride = (width x 4 + 15) with the low four bits cleared;
//  2. pixels holds stride x height + 16 bytes (the spare 16 are never part of
//     a row, so 16-byte vector code may read past a row's end);
//  3. width x height x 4 stays within max_surface_bytes (checked in 64 bits
//     before anything is allocated).
// With has_alpha the colour bytes are premultiplied by alpha (as decoders
// deliver them and textures blend them); without it the fourth byte of each
// pixel is undefined. A
// surface is a value: copies share `pixels`, and a filled surface is never
// written again, so copies may go to other threads.
#pragma once

#include "foundation/blob.h"

#include <cstddef>
#include <cstdint>

namespace pix {

// The largest pixel block a surface may hold: 1 GiB (16384 x 16384 pixels).
inline constexpr std::uint64_t max_surface_bytes = std::uint64_t{1} << 30;

// See surface::is_plausible.
inline constexpr std::uint64_t max_pixels_per_encoded_byte = 16384;

struct surface {
    int width = 0;
    int height = 0;
    int stride = 0;          // bytes per row
    te::blob pixels;         // stride x height + 16 bytes
    bool has_alpha = false;  // the fourth byte carries meaningful alpha
    double time = 0;         // presentation time of a video frame, seconds

    // The row stride for `width` pixels: width x 4 rounded up to 16.
    static int stride_for(int width);

    // True when width x height is a picture a surface may hold: both sides
    // above 0 and the pixel bytes within max_surface_bytes (64-bit check).
    static bool is_allocatable(std::int64_t width, std::int64_t height);

    // True when `encoded_bytes` of a compressed picture can plausibly hold
    // width x height pixels: at most max_pixels_per_encoded_byte of them a
    // byte. Real pictures stay far below it (a 1-bit PNG compresses to about
    // 8,000 pixels a byte at the very best, a Huffman-coded JPEG to 512), so
    // a few crafted header bytes cannot make a decoder allocate gigabytes.
    static bool is_plausible(std::int64_t width, std::int64_t height, std::uint64_t encoded_bytes);

    // Makes this a new picture of width x height with uninitialised pixels
    // (a fresh block; other copies keep the old one), has_alpha as given and
    // time 0. False, leaving the surface unchanged, when the size is not
    // allocatable. Throws std::bad_alloc when memory runs out.
    [[nodiscard]] bool allocate(int width, int height, bool has_alpha);

    // True when pixel bytes, width and height are all non-zero.
    bool is_valid() const;

    // The first byte of row `y` (0 <= y < height).
    std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::ptrdiff_t>(y) * stride; }
};

}  // namespace pix
