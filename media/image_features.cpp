// media/image_features.cpp: the integral image, the response maps, the
// refinement, orientation and description of points, and matching.
#include "media/image_features.h"

#include "foundation/arithmetic.h"
#include "media/row_bands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <thread>
#include <utility>

namespace pix::features {

namespace {

// Finds distinctive points in a picture, describes each by 64 numbers and pairs the points of two
// pictures, in the manner of SURF. detect builds one integral image, and box sums from it feed the
// response maps of each octave, whose maxima are refined and then given an orientation and a
// descriptor. The integral image is only read once built, so the bands of rows and points can
// share it. match compares descriptors in one direction, from the first list to the second;
// remove_ambiguous is a separate pass over the finished list of matches.
constexpr int octaves = 4;
// Maxima are sought only in maps 1 and 2, since a candidate is compared with the map below and the
// map above it.
constexpr int scales = 4;
constexpr float response_threshold = 1000;
constexpr int orientation_sectors = 20;

// Padded index of picture coordinate `v` in a picture of `size`, mirrored.
int mirrored(int padded, int size)
{
    // The reflection repeats every 2 * size, so a padding wider than the picture still lands in
    // 0..size - 1. For size 4, d = 5 gives m = 5 and so 2, and d = 9 gives m = 1 and so 1.
    const int d = padded - integral_image::padding;
    const int m = std::abs(d) % (2 * size);
    return m < size ? m : 2 * size - m - 1;
}

}  // namespace

// An invalid picture leaves m_sums empty, which box answers with 0. Otherwise the sums cover the
// picture with a mirrored border of `padding` pixels on every side, so filters near an edge still
// find pixels.
integral_image::integral_image(const pix::surface& picture)
{
    if (!picture.is_valid())
        return;
    m_width = picture.width + 2 * padding;
    m_height = picture.height + 2 * padding;
    int darkest = 255;
    int brightest = 0;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* p = picture.row(y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            const int g = (p[0] + p[1] + p[2]) / 3;
            grey[static_cast<std::size_t>(y) * picture.width + x] = static_cast<std::uint8_t>(g);
            darkest = std::min(darkest, g);
            brightest = std::max(brightest, g);
        }
    }
    // One grey level: te::mul_div divides by zero and gives -1 everywhere,
    // so no response passes the threshold.
    std::array<std::uint32_t, 256> stretched{};
    // Spreads the levels in use over 0..255: with darkest 50 and brightest 101, level 60 becomes
    // 255 * 10 / 51 = 50. Entries outside that span are filled but not looked up, because each
    // grey value lies within it.
    for (int g = 0; g < 256; ++g)
        stretched[static_cast<std::size_t>(g)] =
            static_cast<std::uint32_t>(te::mul_div(255, g - darkest, brightest - darkest));
    // The mirrored column is the same in every row, so it is worked out once here.
    std::vector<int> columns(static_cast<std::size_t>(m_width));
    for (int x = 0; x < m_width; ++x)
        columns[static_cast<std::size_t>(x)] = mirrored(x, picture.width);
    m_sums.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* source =
            grey.data() + static_cast<std::size_t>(mirrored(y, picture.height)) * picture.width;
        std::uint32_t* row = m_sums.data() + static_cast<std::size_t>(y) * m_width;
        // Each entry is the sum of all pixels above and to the left, itself included: the run
        // along this row plus the entry above, which row 0 does not have.
        const std::uint32_t* above = y > 0 ? row - m_width : nullptr;
        std::uint32_t run = 0;
        for (int x = 0; x < m_width; ++x) {
            run += stretched[source[columns[static_cast<std::size_t>(x)]]];
            row[x] = run + (above != nullptr ? above[x] : 0);  // modulo 2^32
        }
    }
}

// Takes padded coordinates and checks nothing; box clamps them first.
std::uint32_t integral_image::at(int row, int column) const
{
    return m_sums[static_cast<std::size_t>(row) * m_width + column];
}

// Sum over rows r0..r1 and columns c0..c1, both ends included, in picture coordinates that may lie
// outside the picture. A box beyond the padding is cut to it, and one with nothing left gives 0.
std::int64_t integral_image::box(int r0, int r1, int c0, int c1) const
{
    if (m_sums.empty())
        return 0;
    // The entry just before the first row is needed, hence the - 1; the lower limit of 1 keeps it
    // from going below 0. With r0 = r1 = 5, top is padding + 4 and bottom padding + 5: one row.
    const int top = std::clamp(r0 + padding, 1, m_height - 1) - 1;
    const int bottom = std::clamp(r1 + padding, 0, m_height - 1);
    const int left = std::clamp(c0 + padding, 1, m_width - 1) - 1;
    const int right = std::clamp(c1 + padding, 0, m_width - 1);
    if (bottom <= top || right <= left)
        return 0;
    // Entries may have wrapped, but the differences wrap back, so the result is right as long as
    // the box's own sum fits in 32 signed bits. The signed cast also brings back the -1 per pixel
    // of a picture with one grey level.
    const std::uint32_t sum = at(bottom, right) - at(top, right) - at(bottom, left) + at(top, left);
    return static_cast<std::int32_t>(sum);
}

// Right side minus left side, positive when it gets brighter to the right. Column x is in both
// boxes and cancels: for s = 2 and x = 10, columns 10..12 minus 8..10 leave 11 and 12 against 8
// and 9.
std::int64_t integral_image::haar_x(int x, int y, int s) const
{
    return box(y - s + 1, y + s + 1, x, x + s) - box(y - s + 1, y + s + 1, x - s, x);
}

// The same filter turned: below minus above, positive when it gets brighter downwards.
std::int64_t integral_image::haar_y(int x, int y, int s) const
{
    return box(y, y + s, x - s + 1, x + s + 1) - box(y - s, y, x - s + 1, x + s + 1);
}

namespace {

// The four response maps of one octave, with their Laplacian signs.
struct octave_maps {
    // Picture pixels between neighbouring cells; cell (c, r) stands for pixel (c * step, r *
    // step).
    int step = 1;
    int lobe_step = 2;  // u
    int columns = 0;
    int rows = 0;
    std::array<std::vector<float>, scales> response;
    std::array<std::vector<std::uint8_t>, scales> laplacian;

    float at(int k, int c, int r) const { return response[k][static_cast<std::size_t>(r) * columns + c]; }
};

// Fills the given rows of map k with the determinant of second derivatives approximated by box
// filters. It writes no other rows, so bands can run at the same time.
void fill_map(const integral_image& ii, octave_maps& m, int k, int first_row, int end_row)
{
    // Lobe length of the filter, always odd so that it has a centre pixel. In octave 0 (lobe_step
    // 2) the four maps have l = 3, 5, 7, 9 and filter widths w = 9, 15, 21, 27.
    const int l = (k + 1) * m.lobe_step + 1;
    const int w = 3 * l;
    const int half_w = (w - 1) / 2;
    const int half_l = (l - 1) / 2;
    // The root of the summed squared filter weights, which lets one threshold serve all filter
    // sizes. For dxx, 2l - 1 rows hold 2l weights of 1 and l of -2, giving 6l(2l - 1); dxy has
    // four l x l lobes of weight 1 or -1, giving 4l².
    const double norm_xx = std::sqrt(6.0 * l * (2 * l - 1));
    const double norm_xy = 2.0 * l;
    for (int r = first_row; r < end_row; ++r) {
        const int y = r * m.step;
        for (int c = 0; c < m.columns; ++c) {
            const int x = c * m.step;
            // The whole box minus three times its middle third weighs the thirds 1, -2, 1, so an
            // even area gives 0.
            const double dxx = (ii.box(y - l + 1, y + l - 1, x - half_w, x + half_w)
                                - 3 * ii.box(y - l + 1, y + l - 1, x - half_l, x + half_l))
                               / norm_xx;
            const double dyy = (ii.box(y - half_w, y + half_w, x - l + 1, x + l - 1)
                                - 3 * ii.box(y - half_l, y + half_l, x - l + 1, x + l - 1))
                               / norm_xx;
            // Two diagonal pairs of squares with opposite signs; the centre row and column belong
            // to none of them.
            const double dxy = (ii.box(y - l, y - 1, x + 1, x + l) + ii.box(y + 1, y + l, x - l, x - 1)
                                - ii.box(y - l, y - 1, x - l, x - 1) - ii.box(y + 1, y + l, x + 1, x + l))
                               / norm_xy;
            const std::size_t i = static_cast<std::size_t>(r) * m.columns + c;
            // Blobs, dark or bright, give dxx and dyy the same sign and a positive response. The
            // Laplacian bit then tells them apart: 1 for a dark centre on a lighter surround,
            // because the centre weighs -2.
            m.response[k][i] = static_cast<float>(dxx * dyy - 0.81 * dxy * dxy);
            m.laplacian[k][i] = dxx + dyy > 0 ? 1 : 0;
        }
    }
}

octave_maps make_octave(const integral_image& ii, int picture_width, int picture_height, int octave, int threads)
{
    octave_maps m;
    m.step = 1 << octave;
    m.lobe_step = 1 << (octave + 1);
    // Whole steps only; a picture smaller than one step gives no cells, and detect's loops then do
    // nothing.
    m.columns = picture_width / m.step;
    m.rows = picture_height / m.step;
    const std::size_t cells = static_cast<std::size_t>(m.columns) * m.rows;
    for (int k = 0; k < scales; ++k) {
        m.response[k].assign(cells, 0);
        m.laplacian[k].assign(cells, 0);
    }
    // The bands write into the local m, so they must have finished when in_bands returns.
    pix::in_bands(m.rows, threads, [&](int first, int end) {
        for (int k = 0; k < scales; ++k)
            fill_map(ii, m, k, first, end);
    });
    return m;
}

// Needs k, c and r at least one away from the ends, as the neighbours are read without a check.
// The value must be strictly above all 26 neighbours, so two equal peaks side by side yield none.
bool is_maximum(const octave_maps& m, int k, int c, int r)
{
    const float v = m.at(k, c, r);
    if (!(v > response_threshold))
        return false;
    for (int dk = -1; dk <= 1; ++dk)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if ((dk != 0 || dr != 0 || dc != 0) && !(v > m.at(k + dk, c + dc, r + dr)))
                    return false;
    return true;
}

// The refined point of the maximum at (c, r) of map k; false when it lies
// too near the border, the system is singular or the offset leaves the cell.
bool interpolate(const octave_maps& m, int k, int c, int r, interest_point& out)
{
    if (c == 0 || r == 0 || c >= m.columns - 2 || r >= m.rows - 2)
        return false;
    const auto R = [&](int kk, int cc, int rr) { return static_cast<double>(m.at(kk, cc, rr)); };
    const double v = R(k, c, r);
    // Central differences: gx and gy are the slopes at the cell, and the values below are the
    // second differences across x, y and the map index.
    const double gx = (R(k, c + 1, r) - R(k, c - 1, r)) / 2;
    const double gy = (R(k, c, r + 1) - R(k, c, r - 1)) / 2;
    const double a = R(k, c - 1, r) + R(k, c + 1, r) - 2 * v;                                       // dxx
    const double d = R(k, c, r - 1) + R(k, c, r + 1) - 2 * v;                                       // dyy
    const double f = R(k - 1, c, r) + R(k + 1, c, r) - 2 * v;                                       // dss
    const double b = (R(k, c + 1, r + 1) - R(k, c + 1, r - 1) - R(k, c - 1, r + 1) + R(k, c - 1, r - 1)) / 4;  // dxy
    const double cs = (R(k + 1, c + 1, r) - R(k + 1, c - 1, r) - R(k - 1, c + 1, r) + R(k - 1, c - 1, r)) / 4;  // dxs
    const double e = (R(k + 1, c, r + 1) - R(k + 1, c, r - 1) - R(k - 1, c, r + 1) + R(k - 1, c, r - 1)) / 4;   // dys
    const double det = a * (d * f - e * e) - b * (b * f - cs * e) + cs * (b * e - d * cs);
    if (det == 0)
        return false;
    // Entries of the inverse of the symmetric matrix with rows (a, b, cs), (b, d, e), (cs, e, f),
    // as cofactors over det: those that multiply gx and gy.
    const double i00 = (d * f - e * e) / det;
    const double i01 = (cs * e - b * f) / det;
    const double i11 = (a * f - cs * cs) / det;
    const double i20 = (b * e - cs * d) / det;
    const double i21 = (b * cs - a * e) / det;
    const double ox = -(i00 * gx + i01 * gy);
    const double oy = -(i01 * gx + i11 * gy);
    const double os = -(i20 * gx + i21 * gy);
    // Phrased as a negated "less than" so that a NaN offset is refused too.
    if (!(std::abs(ox) < 1 && std::abs(oy) < 1 && std::abs(os) < 1))
        return false;
    // From cells back to picture pixels: in octave 1, c = 10 with ox = 0.25 gives 10.25 * 2 + 0.5
    // = 21.
    out.x = static_cast<float>((c + ox) * m.step + 0.5);
    out.y = static_cast<float>((r + oy) * m.step + 0.5);
    // The lobe length at the refined, fractional map index, times 0.4: k = 1 with os = 0 in octave
    // 0 gives 5 * 0.4 = 2.
    out.scale = static_cast<float>(((k + os + 1) * m.lobe_step + 1) * 0.4);
    out.response = static_cast<float>(v);
    out.laplacian = m.laplacian[k][static_cast<std::size_t>(r) * m.columns + c];
    return true;
}

// The main gradient direction around the point, in radians. Samples lie on a grid spaced by the
// point's scale, so the same detail seen larger is sampled alike.
float orientation(const integral_image& ii, const interest_point& p)
{
    const float s = p.scale;
    const int size = static_cast<int>(2 * s + 0.5f);
    std::array<double, orientation_sectors> sum_x{};
    std::array<double, orientation_sectors> sum_y{};
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j) {
            // Keeps the samples in a disc of radius 6 scales, so that no direction is favoured by
            // the corners of a square.
            if (i * i + j * j > 36)
                continue;
            const int x = static_cast<int>(p.x + i * s);
            const int y = static_cast<int>(p.y + j * s);
            const double g = std::exp(-(i * i + j * j) / 8.0) * 0.039788734;
            const double hx = static_cast<double>(ii.haar_x(x, y, size));
            const double hy = static_cast<double>(ii.haar_y(x, y, size));
            // Sectors are 18 degrees wide: 45 degrees gives 2.5 and so sector 2, -45 degrees gives
            // -2 and, after adding 20, sector 18.
            int sector = static_cast<int>(std::atan2(hy, hx) * 10 / std::numbers::pi);
            if (sector < 0)
                sector += orientation_sectors;
            sector = std::clamp(sector, 0, orientation_sectors - 1);
            sum_x[static_cast<std::size_t>(sector)] += hx * g;
            sum_y[static_cast<std::size_t>(sector)] += hy * g;
        }
    // Below any squared length, so the first window is taken even when all sums are 0; the angle
    // is then 0.
    double best = -1;
    float angle = 0;
    for (int k = 0; k < orientation_sectors; ++k) {
        double wx = 0;
        double wy = 0;
        // A window of three neighbouring sectors, wrapping from 19 to 0, so a direction that
        // straddles a sector border is not split.
        for (int d = -1; d <= 1; ++d) {
            const auto i = static_cast<std::size_t>((k + d + orientation_sectors) % orientation_sectors);
            wx += sum_x[i];
            wy += sum_y[i];
        }
        if (wx * wx + wy * wy > best) {
            best = wx * wx + wy * wy;
            angle = static_cast<float>(std::atan2(wy, wx));
        }
    }
    return angle;
}

// Splits a square of 20 x 20 samples, turned to the point's orientation, into 4 x 4 cells and
// stores four sums for each: 64 values. p.orientation must already be set.
std::array<float, 64> describe(const integral_image& ii, const interest_point& p)
{
    const float s = p.scale;
    const int size = static_cast<int>(s + 0.5f);
    const double co = std::cos(p.orientation);
    const double si = std::sin(p.orientation);
    std::array<float, 64> out{};
    std::size_t n = 0;
    for (int sx = -10; sx < 10; sx += 5)
        for (int sy = -10; sy < 10; sy += 5) {
            double dx = 0, dy = 0, adx = 0, ady = 0;
            for (int a = sx; a < sx + 5; ++a)
                for (int b = sy; b < sy + 5; ++b) {
                    // Half steps centre the grid on the point: offsets run from -9.5 to 9.5.
                    const double fa = a + 0.5;
                    const double fb = b + 0.5;
                    const int x = static_cast<int>(p.x + (fa * co - fb * si) * s);
                    const int y = static_cast<int>(p.y + (fb * co + fa * si) * s);
                    const double g = std::exp(-(fa * fa + fb * fb) * 0.045913685) * 0.014614779;
                    const double hx = static_cast<double>(ii.haar_x(x, y, size));
                    const double hy = static_cast<double>(ii.haar_y(x, y, size));
                    // The filters run along the picture's axes, so their answers are turned into
                    // the point's own frame; otherwise a turned picture would give another
                    // descriptor.
                    const double rx = g * (hx * co + hy * si);
                    const double ry = g * (hy * co - hx * si);
                    dx += rx;
                    dy += ry;
                    // Absolute sums keep what cancels in the signed ones: answers of 3 and -3 give
                    // dx = 0 but adx = 6.
                    adx += std::abs(rx);
                    ady += std::abs(ry);
                }
            out[n++] = static_cast<float>(dx);
            out[n++] = static_cast<float>(dy);
            out[n++] = static_cast<float>(adx);
            out[n++] = static_cast<float>(ady);
        }
    double length = 0;
    for (const float v : out)
        length += double(v) * v;
    // Scaling to unit length takes out the strength of contrast. A descriptor of zeros stays as it
    // is, since there is no length to divide by.
    if (length > 0) {
        const auto inverse = static_cast<float>(1 / std::sqrt(length));
        for (float& v : out)
            v *= inverse;
    }
    return out;
}

image_feature add_point(const integral_image& ii, interest_point p)
{
    // Must come before describe, which reads the orientation to turn its grid.
    p.orientation = orientation(ii, p);
    image_feature f;
    f.descriptor = describe(ii, p);
    f.x = p.x;
    f.y = p.y;
    f.scale = p.scale;
    f.orientation = p.orientation;
    f.response = p.response;
    f.laplacian = p.laplacian;
    return f;
}

int worker_count()
{
    // hardware_concurrency may return 0 when the count is unknown; the lower limit makes that one
    // thread.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

float squared_distance(const std::array<float, 64>& a, const std::array<float, 64>& b)
{
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float d = a[i] - b[i];
        sum += d * d;
    }
    return sum;
}

// The match of `fa` among `b`: the nearest candidate of the same Laplacian
// sign and a response within half to twice its own, when it is clearly
// nearer than the second nearest. A lone candidate never matches.
std::optional<feature_match> best_match(const image_feature& fa, const std::vector<image_feature>& b)
{
    const image_feature* nearest = nullptr;
    float smallest = std::numeric_limits<float>::infinity();
    float second = std::numeric_limits<float>::infinity();
    for (const image_feature& fb : b) {
        if (fb.laplacian != fa.laplacian || fb.response < fa.response / 2 || fb.response > fa.response * 2)
            continue;
        const float d = squared_distance(fa.descriptor, fb.descriptor);
        // The former nearest becomes the second nearest. An equal distance goes to the other
        // branch, so a tie leaves both values the same and the ratio test fails.
        if (d < smallest) {
            second = smallest;
            smallest = d;
            nearest = &fb;
        } else if (d < second) {
            second = d;
        }
    }
    // Distances are squared, so 0.36 means a plain distance below 0.6 of the second. With smallest
    // 0.10, a second of 0.30 passes (0.108) and one of 0.25 does not (0.09).
    if (nearest == nullptr || !std::isfinite(second) || !(smallest < 0.36f * second))
        return std::nullopt;
    return feature_match{fa.x, fa.y, nearest->x, nearest->y};
}

}  // namespace


std::vector<image_feature> detect(const pix::surface& picture)
{
    if (!picture.is_valid())
        return {};
    const integral_image ii(picture);
    std::vector<interest_point> points;
    for (int o = 0; o < octaves; ++o) {
        const octave_maps m = make_octave(ii, picture.width, picture.height, o, worker_count());
        for (int k = 1; k <= 2; ++k)
            for (int r = 1; r + 1 < m.rows; ++r)
                for (int c = 1; c + 1 < m.columns; ++c) {
                    interest_point p;
                    // The order matters: interpolate does not test for a maximum itself, and it
                    // fills p only when it succeeds.
                    if (is_maximum(m, k, c, r) && interpolate(m, k, c, r, p))
                        points.push_back(p);
                }
    }
    // Sized beforehand so that each thread writes only its own elements; the features keep the
    // order of the points, by octave, map, row and column.
    std::vector<image_feature> features(points.size());
    pix::in_bands(static_cast<int>(points.size()), worker_count(), [&](int first, int end) {
        for (int i = first; i < end; ++i)
            features[static_cast<std::size_t>(i)] = add_point(ii, points[static_cast<std::size_t>(i)]);
    });
    return features;
}

// Each feature of `a` is matched on its own, so several may pick the same feature of `b`. The
// empty slots are dropped afterwards, which keeps the order of `a`.
std::vector<feature_match> match(const std::vector<image_feature>& a, const std::vector<image_feature>& b)
{
    std::vector<std::optional<feature_match>> per_feature(a.size());
    pix::in_bands(static_cast<int>(a.size()), worker_count(), [&](int first, int end) {
        for (int i = first; i < end; ++i)
            per_feature[static_cast<std::size_t>(i)] = best_match(a[static_cast<std::size_t>(i)], b);
    });
    std::vector<feature_match> matches;
    for (const auto& m : per_feature)
        if (m)
            matches.push_back(*m);
    return matches;
}

// Drops every match whose pixel in either picture is used by another match; none of the rivals is
// kept. Positions are cut to whole pixels, so x = 10.2 and x = 10.9 count as the same column.
void remove_ambiguous(std::vector<feature_match>& matches)
{
    using pixel = std::pair<int, int>;
    std::map<pixel, int> first_uses;
    std::map<pixel, int> second_uses;
    const auto first = [](const feature_match& m) { return pixel(static_cast<int>(m.x1), static_cast<int>(m.y1)); };
    const auto second = [](const feature_match& m) { return pixel(static_cast<int>(m.x2), static_cast<int>(m.y2)); };
    // All uses are counted before anything is erased, as the first of two rivals could not be
    // recognised otherwise.
    for (const feature_match& m : matches) {
        ++first_uses[first(m)];
        ++second_uses[second(m)];
    }
    std::erase_if(matches,
                  [&](const feature_match& m) { return first_uses[first(m)] > 1 || second_uses[second(m)] > 1; });
}

}  // namespace pix::features
