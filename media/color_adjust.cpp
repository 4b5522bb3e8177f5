// media/color_adjust.cpp: the tone curve and the per-pixel adjustment.
#include "media/color_adjust.h"

#include <algorithm>
#include <cmath>

namespace pix {

namespace {

// The curve's constants for negative and for other contrast values.
struct contrast_constants {
    // Added per unit of contrast to the base 0.1 by which a control value of 1 moves its point.
    double gain;
    double middle;
    double dark;
    double light;
};
// Contrast -1 draws the points at 0.2 and 0.8 in to 0.35 and 0.65, which flattens the curve.
constexpr contrast_constants negative_contrast{0.05, 0.25, 0.1, 0.4};
// Contrast 1 spreads the same two points out to 0 and 1.
constexpr contrast_constants positive_contrast{0.06666666666666667, 0.3333333333333333, 0.13333333333333333,
                                               0.5333333333333333};

double clamp_unit(double v)
{
    return v < 0 ? 0.0 : std::min(v, 1.0);
}

double single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

// The reference chroma of vibrance: colours far from it gain more.
constexpr double vibrance_u = -0.105;
constexpr double vibrance_v = 0.227;

std::uint32_t adjust_pixel(const tone_table& table, float saturation, double vibrance, const std::uint8_t* p)
{
    const float b = p[0];
    const float g = p[1];
    const float r = p[2];
    // The weights sum to about 16.0627, so white (255 in each channel) comes to 4096, one past the
    // last tone step; the clamp brings it back to 4095.
    const int index = std::clamp(static_cast<int>(9.428832f * g + 4.802761f * r + 1.831153f * b), 0,
                                 static_cast<int>(tone_steps) - 1);
    // In u and in v the weights cancel out, so a grey pixel has chroma near 0 and stays grey at
    // any saturation.
    const float u = 0.0017098039f * b - (0.0011333334f * g + 0.00057647063f * r);
    const float v = 0.0024117648f * r - 0.0020196079f * g - 0.00039215689f * b;
    const auto y = static_cast<float>(table[static_cast<std::size_t>(index)]);
    double s = saturation;
    if (vibrance != 0) {
        const float du = vibrance_u - u;
        const float dv = vibrance_v - v;
        const float dist = std::sqrt(dv * dv + du * du);
        // A pixel 0.25 from the reference with vibrance 0.5 has its factor multiplied by 1.5; one
        // at the reference keeps the plain saturation.
        s = (dist * vibrance * 4 + 1) * s;
    }
    const float us = std::clamp(static_cast<float>(u * s), -1.0f, 1.0f);
    const float vs = std::clamp(static_cast<float>(v * s), -1.0f, 1.0f);
    // The sums may leave 0..255, since the curve can overshoot and chroma comes on top; clamp_pack
    // limits them.
    const auto out_r = static_cast<int>(290.7f * vs + 255 * y);
    const auto out_g = static_cast<int>(255 * (y - 0.396f * us - 0.581f * vs));
    const auto out_b = static_cast<int>(517.395f * us + 255 * y);
    return clamp_pack(out_b, out_g, out_r, p[3]);
}

}  // namespace

// With every control at 0 the points lie on the diagonal (0.2, 0.5 and 0.8 map to themselves), so
// the curve is the identity up to rounding.
void build_tone_curve(double brightness, double contrast, double darks, double midtones, double lights,
                      double saturation, double vibrance, tone_table& out)
{
    out[saturation_entry] = single(saturation + 1);
    out[vibrance_entry] = single(vibrance);
    const double k = contrast;
    const contrast_constants& c = k < 0 ? negative_contrast : positive_contrast;
    const double gain = c.gain * k + 0.1;
    const double mid = c.middle * k + 0.5;
    const double lift = brightness / 3;
    const double y_dark = clamp_unit(gain * darks + c.dark * k + 0.2 - mid + 0.5 + lift);
    const double y_mid = clamp_unit(gain * midtones + 0.5 + lift);
    const double y_light = clamp_unit(gain * lights + c.light * k + 0.8 - mid + 0.5 + lift);
    spline_interpolator curve({{0, 0}, {0.2, y_dark}, {0.5, y_mid}, {0.8, y_light}, {1, 1}});
    for (std::size_t i = 0; i < tone_steps; ++i)
        out[i] = single(curve.value(static_cast<double>(i) / tone_steps));
}

void adjust_colors(const tone_table& table, const surface& source, std::uint8_t* destination,
                   std::ptrdiff_t destination_stride)
{
    adjust_color_rows(table, source, destination, destination_stride, 0, source.height);
}

// `destination` is row 0 of the whole picture even when a band starts lower, because y counts from
// the top of the picture.
void adjust_color_rows(const tone_table& table, const surface& source, std::uint8_t* destination,
                       std::ptrdiff_t destination_stride, int first_row, int end_row)
{
    const auto saturation = static_cast<float>(table[saturation_entry]);
    const double vibrance = table[vibrance_entry];
    for (int y = first_row; y < end_row; ++y) {
        const std::uint8_t* in = source.row(y);
        auto* out = reinterpret_cast<std::uint32_t*>(destination + y * destination_stride);
        for (int x = 0; x < source.width; ++x, in += 4)
            out[x] = adjust_pixel(table, saturation, vibrance, in);
    }
}

std::uint32_t clamp_pack(int b, int g, int r, int a)
{
    // Clamping comes before the shifts: an unclamped 300 or a negative value would spill into the
    // neighbouring channels.
    const auto byte = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return byte(b) | byte(g) << 8 | byte(r) << 16 | byte(a) << 24;
}

// Solves the tridiagonal system for the second derivatives in two passes: the forward one leaves
// its factors in m_second and its right-hand sides in u, the backward one replaces the factors
// with the solution.
void spline_interpolator::prepare()
{
    // The differences below and the bisection in value() rely on ascending x.
    std::sort(m_points.begin(), m_points.end(), [](const pointd& a, const pointd& b) { return a.x < b.x; });
    const std::size_t n = m_points.size();
    m_second.assign(n, 0.0);
    std::vector<double> u(n, 0.0);
    const auto x = [&](std::size_t i) { return m_points[i].x; };
    const auto y = [&](std::size_t i) { return m_points[i].y; };
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
        const double p = sig * m_second[i - 1] + 2;
        m_second[i] = (sig - 1) / p;
        const double slope_change = (y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1));
        u[i] = (6 * slope_change / (x(i + 1) - x(i - 1)) - sig * u[i - 1]) / p;
    }
    // Without points, n - 1 below would wrap round.
    if (n == 0)
        return;
    m_second[n - 1] = 0;
    for (std::size_t i = n - 1; i-- > 0;)
        m_second[i] = m_second[i] * m_second[i + 1] + u[i];
}

// The first call may sort and fill the members, so threads sharing one spline need prepare() to
// have run before.
double spline_interpolator::value(double x)
{
    if (m_second.empty())
        prepare();
    if (m_points.size() < 2)
        return m_points.empty() ? 0.0 : m_points[0].y;
    std::size_t lo = 0;
    std::size_t hi = m_points.size() - 1;
    // Bisects to the piece holding x: with knots 0, 0.2, 0.5, 0.8 and 1, x = 0.6 ends between 0.5
    // and 0.8.
    while (hi - lo > 1) {
        const std::size_t mid = (hi + lo) / 2;
        if (x < m_points[mid].x)
            hi = mid;
        else
            lo = mid;
    }
    const double h = m_points[hi].x - m_points[lo].x;
    const double a = (m_points[hi].x - x) / h;
    const double b = (x - m_points[lo].x) / h;
    // At a knot one weight is 1 and the other 0, so the cubic terms vanish and the point's own y
    // comes out.
    return a * m_points[lo].y + b * m_points[hi].y
           + ((a * a * a - a) * m_second[lo] + (b * b * b - b) * m_second[hi]) * h * h / 6;
}

}  // namespace pix
