// media/surface_transform.cpp: quarter turns, affine drawing and alpha
// conversions of surfaces.
#include "media/surface_transform.h"

#include "media/row_bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace pix {

namespace {

// Catmull-Rom weights (bicubic with a = -0.5) of the four taps around a
// sample at fraction `t` past the second tap.
std::array<float, 4> cubic_weights(float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The four weights sum to one, so a plain colour is kept. At t = 0 they are 0, 1, 0, 0, the
    // second tap alone; at t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    return {(-t3 + 2 * t2 - t) * 0.5f, (3 * t3 - 5 * t2 + 2) * 0.5f, (-3 * t3 + 4 * t2 + t) * 0.5f,
            (t3 - t2) * 0.5f};
}

// The source pixel (x, y) with both clamped into the picture.
const std::uint8_t* clamped_pixel(const surface& s, int x, int y)
{
    return s.row(std::clamp(y, 0, s.height - 1)) + std::clamp(x, 0, s.width - 1) * 4;
}

// The source sampled bicubically at (sx, sy) in pixel units (pixel centres
// at whole numbers + 0.5).
void sample(const surface& s, double sx, double sy, std::uint8_t* out)
{
    const double fx = sx - 0.5;
    const double fy = sy - 0.5;
    // floor, not a plain cast, because the position can be negative near the edge: sx = 0.2 gives
    // fx = -0.3, x0 = -1 and a fraction of 0.7, where a cast would give 0 and a negative fraction.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const auto wx = cubic_weights(static_cast<float>(fx - x0));
    const auto wy = cubic_weights(static_cast<float>(fy - y0));
    std::array<float, 4> sum{};
    for (int j = 0; j < 4; ++j) {
        std::array<float, 4> row{};
        for (int i = 0; i < 4; ++i) {
            // The taps run from one pixel before x0 to two after it; those beyond the picture
            // repeat its edge pixels.
            const std::uint8_t* p = clamped_pixel(s, x0 - 1 + i, y0 - 1 + j);
            for (int c = 0; c < 4; ++c)
                row[c] += wx[i] * p[c];
        }
        for (int c = 0; c < 4; ++c)
            sum[c] += wy[j] * row[c];
    }
    // The negative weights can push a sum outside 0..255, hence the clamps. Colour is limited to
    // alpha rather than 255 so that the result stays premultiplied; without alpha the source's
    // fourth byte is undefined, so 255 is used.
    const int alpha = s.has_alpha ? std::clamp(static_cast<int>(std::lround(sum[3])), 0, 255) : 255;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(sum[c])), 0, alpha));
    out[3] = static_cast<std::uint8_t>(alpha);
}

// The inverse of the placement: output point -> source point.
struct inverse_map {
    double ox, oy;    // placement.p[0]
    double ax, ay;    // source x per output x and per output y
    double bx, by;    // source y per output x and per output y

    void source_of(double x, double y, double& sx, double& sy) const
    {
        const double dx = x - ox;
        const double dy = y - oy;
        sx = ax * dx + ay * dy;
        sy = bx * dx + by * dy;
    }
};

// Fills only rows first to end - 1 of `out` and just reads the rest, so bands of different rows
// can run at the same time.
void draw_rows(const surface& source, const inverse_map& map, const surface& out, int first, int end)
{
    for (int y = first; y < end; ++y) {
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            double sx = 0;
            double sy = 0;
            map.source_of(x + 0.5, y + 0.5, sx, sy);
            std::uint8_t* p = row + x * 4;
            // Points outside the source become four zero bytes: transparent with alpha, black
            // without. The test also keeps the coordinates passed to sample within the picture.
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) {
                std::memset(p, 0, 4);
                continue;
            }
            sample(source, sx, sy, p);
        }
    }
}

// Runs `convert` on each pixel's four bytes into a new block. A picture without alpha is returned
// as it is, sharing its pixels; a failed allocation gives an invalid surface.
template <typename Pixel>
surface converted(const surface& picture, const Pixel& convert)
{
    if (!picture.is_valid() || !picture.has_alpha)
        return picture;
    surface out;
    if (!out.allocate(picture.width, picture.height, true))
        return {};
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* in = picture.row(y);
        std::uint8_t* to = out.row(y);
        for (int x = 0; x < picture.width * 4; x += 4)
            convert(in + x, to + x);
    }
    return out;
}

}  // namespace

surface turn_quarters(const surface& source, int quarters)
{
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: -1 becomes 3, one turn anticlockwise.
    const int q = ((quarters % 4) + 4) % 4;
    if (!source.is_valid())
        return {};
    if (q == 0)
        return source;
    const bool sideways = q != 2;
    surface out;
    if (!out.allocate(sideways ? source.height : source.width, sideways ? source.width : source.height,
                      source.has_alpha))
        return {};
    const int w = source.width;
    const int h = source.height;
    // In square tiles, so that the rows written across stay in the cache
    // while a tile's columns are filled.
    constexpr int tile = 32;
    for (int top = 0; top < h; top += tile) {
        const int bottom = std::min(h, top + tile);
        for (int left = 0; left < w; left += tile) {
            const int right = std::min(w, left + tile);
            for (int y = top; y < bottom; ++y) {
                const auto* in = reinterpret_cast<const std::uint32_t*>(source.row(y));
                for (int x = left; x < right; ++x) {
                    int tx = x;
                    int ty = y;
                    // One turn clockwise. In a 3 x 2 source, pixel (0, 0) lands at (1, 0), the top
                    // right of the 2 x 3 result; with three turns it lands at (0, 2), the bottom
                    // left.
                    if (q == 1) {
                        tx = h - 1 - y;
                        ty = x;
                    } else if (q == 2) {
                        tx = w - 1 - x;
                        ty = h - 1 - y;
                    } else {
                        tx = y;
                        ty = w - 1 - x;
                    }
                    reinterpret_cast<std::uint32_t*>(out.row(ty))[tx] = in[x];
                }
            }
        }
    }
    return out;
}

namespace {

surface mirrored(const surface& source)
{
    surface out;
    if (!out.allocate(source.width, source.height, source.has_alpha))
        return {};
    for (int y = 0; y < source.height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.row(y));
        auto* to = reinterpret_cast<std::uint32_t*>(out.row(y));
        for (int x = 0; x < source.width; ++x)
            to[source.width - 1 - x] = in[x];
    }
    return out;
}

}  // namespace

bool is_sideways_orientation(int exif_orientation)
{
    // These are the orientations that upright turns by one or three quarters, so width and height
    // change places.
    return exif_orientation >= 5 && exif_orientation <= 8;
}

surface upright(const surface& source, int exif_orientation)
{
    // For EXIF orientations 1..8: mirrored first, then this many quarter
    // turns clockwise.
    static constexpr bool mirror[8] = {false, true, false, true, true, false, true, false};
    // Both tables are indexed by orientation - 1. Orientation 5 mirrors and then turns three
    // quarters, which brings the source's top left pixel back to the top left with rows and
    // columns exchanged.
    static constexpr int quarters[8] = {0, 0, 2, 2, 3, 1, 1, 3};
    if (exif_orientation < 2 || exif_orientation > 8 || !source.is_valid())
        return source;
    const auto i = static_cast<std::size_t>(exif_orientation - 1);
    // If mirrored cannot allocate, turn_quarters receives an invalid surface and returns one too.
    return turn_quarters(mirror[i] ? mirrored(source) : source, quarters[i]);
}

// Corners 0, 1 and 3 of the placement take the source's top left, top right and bottom left;
// corner 2 is not read, so the shape drawn is always a parallelogram.
surface draw_placed(const surface& source, const quadd& placement, int width, int height, int threads)
{
    if (!source.is_valid())
        return {};
    // Output displacement per source pixel along the source's x and y.
    const double ex_x = (placement.p[1].x - placement.p[0].x) / source.width;
    const double ex_y = (placement.p[1].y - placement.p[0].y) / source.width;
    const double ey_x = (placement.p[3].x - placement.p[0].x) / source.height;
    const double ey_y = (placement.p[3].y - placement.p[0].y) / source.height;
    const double det = ex_x * ey_y - ey_x * ex_y;
    // A placement squashed to a line or point has no inverse, and neither has one with infinite or
    // NaN corners.
    if (det == 0 || !std::isfinite(det))
        return {};
    // The 2 x 2 matrix inverted. A source drawn at double size from (10, 20) has det = 4 and ax =
    // by = 0.5, so the centre of output column 10, at 10.5, samples sx = 0.25.
    const inverse_map map{placement.p[0].x, placement.p[0].y, ey_y / det, -ey_x / det, -ex_y / det, ex_x / det};
    surface out;
    if (!out.allocate(width, height, source.has_alpha))
        return {};
    // Capturing by reference is sound because in_bands returns only after its workers have
    // finished.
    in_bands(height, threads, [&](int first, int end) { draw_rows(source, map, out, first, end); });
    return out;
}

// The surface does not record which form its colours are in, so the caller must keep track:
// converting twice would divide by alpha twice.
surface unpremultiplied(const surface& picture)
{
    return converted(picture, [](const std::uint8_t* in, std::uint8_t* out) {
        const int a = in[3];
        // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives 128. The limit of 255
        // catches colours above their alpha, and alpha 0 gives black instead of a division by
        // zero.
        for (int c = 0; c < 3; ++c)
            out[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (in[c] * 255 + a / 2) / a));
        out[3] = in[3];
    });
}

surface premultiplied(const surface& picture)
{
    return converted(picture, [](const std::uint8_t* in, std::uint8_t* out) {
        const int a = in[3];
        // 127 rounds the division by 255 to nearest: colour 128 at alpha 128 gives 64.
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((in[c] * a + 127) / 255);
        out[3] = in[3];
    });
}

}  // namespace pix
