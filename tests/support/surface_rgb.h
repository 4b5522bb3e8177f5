// tests/support/surface_rgb.h: a decoded surface as RGB pixels, to compare
// with ImageMagick's reading of the same file (support/oriented_jpeg.h).
#pragma once

#include "media/surface.h"
#include "support/oriented_jpeg.h"

#include <cstddef>
#include <cstdint>

namespace test_support {

// RGB pixels of a BGRA surface, rows top to bottom.
inline rgb_picture rgb_of(const pix::surface& s)
{
    rgb_picture out;
    out.width = s.width;
    out.height = s.height;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const std::uint8_t* p = s.pixels.data() + static_cast<std::size_t>(y) * s.stride + x * 4;
            out.pixels.insert(out.pixels.end(), {p[2], p[1], p[0]});
        }
    return out;
}

}  // namespace test_support
