// media/color_adjust.h: the photo editor's seven colour controls as one
// table, and the table applied to 32-bit pixels.
//
// The table is a tone curve (a natural cubic spline through five control
// points) sampled at 4096 luminance steps, then the saturation factor and
// the vibrance amount. Pixels are taken into a luminance/chroma space (the
// BT.601 luma and U, V): the luminance is replaced through the curve, the
// chroma scaled (more for colours far from one reference hue when vibrance
// is set) and the result turned back into RGB. Preview and saving use the
// same two functions, so what is saved is what was shown. Pure functions;
// any thread.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"
#include "media/surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pix {

// Entries 0..4095: the curve's output for luminance index 0..4095; entry
// 4096: the saturation factor; entry 4097: the vibrance amount. Every entry
// is rounded to single precision.
using tone_table = std::array<double, 4098>;

inline constexpr std::size_t tone_steps = 4096;
inline constexpr std::size_t saturation_entry = 4096;
inline constexpr std::size_t vibrance_entry = 4097;

// Fills `out` from the seven controls (0 = unchanged for each). The curve
// passes through (0, 0), (1, 1) and three control values at 0.2, 0.5 and
// 0.8 that brightness lifts, contrast spreads and darks, midtones and
// lights move, each clamped to [0, 1]; the sampled curve itself is not
// clamped. Saturation s gives the factor s + 1.
void build_tone_curve(double brightness, double contrast, double darks, double midtones, double lights,
                      double saturation, double vibrance, tone_table& out);

// Writes `source` adjusted by `table` into `destination`: source.width x
// source.height pixels, rows `destination_stride` bytes apart. Alpha (the
// fourth byte) is copied unchanged. Source and destination must not overlap.
void adjust_colors(const tone_table& table, const surface& source, std::uint8_t* destination,
                   std::ptrdiff_t destination_stride);

// The same for rows [first_row, end_row) only, so that bands of one picture
// may run on several threads at once.
void adjust_color_rows(const tone_table& table, const surface& source, std::uint8_t* destination,
                       std::ptrdiff_t destination_stride, int first_row, int end_row);

// The four ints each clamped to 0..255 and packed: `b` in bits 0-7, `g` in
// 8-15, `r` in 16-23, `a` in 24-31.
std::uint32_t clamp_pack(int b, int g, int r, int a);

// A natural cubic spline through a set of points (second derivative 0 at
// both ends).
class spline_interpolator : public te::no_copy {
public:
    // Needs at least two points with distinct x.
    explicit spline_interpolator(std::vector<pointd> points) : m_points(std::move(points)) {}
    ~spline_interpolator() override = default;

    // Sorts the points by x and computes the second derivatives.
    void prepare();

    // The spline's value at `x` (prepares first when needed); outside the
    // points the end pieces are extended.
    double value(double x);

private:
    std::vector<pointd> m_points;
    std::vector<double> m_second;  // empty until prepared
};

}  // namespace pix
