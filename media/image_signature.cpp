// media/image_signature.cpp: computing and comparing picture signatures.
//
// Steps of a signature: find the brightest corner, build the integral image
// of the grey picture turned so that corner lies top left, sample a 26 x 26
// grid of box-filtered values, turn the grid's gradients into a 6 x 6 x 4
// histogram, normalise it with clipping, quantise it to bytes and keep the
// middle 64 of the 144.
#include "media/image_signature.h"

#include <algorithm>
#include <cmath>

namespace te {

bool image_signature::is_empty() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

int image_signature::byte_sum() const
{
    int sum = 0;
    for (const std::uint8_t b : bytes)
        sum += b;
    return sum;
}

std::string image_signature::to_hex() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

bool signature_is_similar(const image_signature& a, const image_signature& b)
{
    int sum = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) {
        const int gap = int(a.bytes[i]) - int(b.bytes[i]);
        sum += gap * gap;
        if (sum > signature_similarity_threshold)
            return false;
    }
    return sum < signature_similarity_threshold;
}

}  // namespace te

namespace pix {
namespace {

constexpr int grid_side = 26;
constexpr int cells_side = 6;
constexpr int channels = 4;
constexpr int histogram_size = cells_side * cells_side * channels;  // 144
constexpr int signature_offset = 40;  // cells 10..25 of the 6 x 6 histogram

// The sum of the first three bytes of the pixel at `p`: three times its grey.
std::uint32_t grey3(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} + p[1] + p[2];
}

// The corner (0 top left, 1 top right, 2 bottom right, 3 bottom left) whose
// quarter-side square has the greatest mean grey; ties keep the earlier
// corner, and a corner without pixels (sides below 4) never wins. Sums are
// exact integers, so the comparison of means is exact too.
int brightest_corner(const std::uint8_t* pixels, int side, std::ptrdiff_t stride)
{
    std::uint64_t sums[4] = {};
    std::uint64_t counts[4] = {};
    for (int y = 0; y < side; ++y) {
        const int qy = 4 * y / side;
        if (qy != 0 && qy != 3)
            continue;
        const std::uint8_t* row = pixels + y * stride;
        for (int x = 0; x < side; ++x) {
            const int qx = 4 * x / side;
            if (qx != 0 && qx != 3)
                continue;
            const int corner = qy == 0 ? (qx == 0 ? 0 : 1) : (qx == 3 ? 2 : 3);
            sums[corner] += grey3(row + std::ptrdiff_t(x) * 4);
            ++counts[corner];
        }
    }
    int best = 0;  // corner 0 always holds pixel (0, 0)
    for (int corner = 1; corner < 4; ++corner) {
        // mean(corner) > mean(best), cross-multiplied: both sides stay far
        // below 2^64 for any picture that fits in memory.
        if (counts[corner] != 0 && sums[corner] * counts[best] > sums[best] * counts[corner])
            best = corner;
    }
    return best;
}

// S / 3 (the integral of grey) at a real position, clamped to 0..size-2 on
// each axis and read by bilinear interpolation of the four entries around it.
double read_integral(std::span<const std::uint64_t> integral, int width, int height, double x, double y)
{
    x = std::clamp(x, 0.0, double(width - 2));
    y = std::clamp(y, 0.0, double(height - 2));
    const int ix = int(x);
    const int iy = int(y);
    const double fx = x - ix;
    const double fy = y - iy;
    const std::uint64_t* row0 = integral.data() + std::ptrdiff_t(iy) * width + ix;
    const std::uint64_t* row1 = row0 + width;
    const double sum = double(row0[0]) * (1 - fx) * (1 - fy) + double(row0[1]) * fx * (1 - fy)
        + double(row1[0]) * (1 - fx) * fy + double(row1[1]) * fx * fy;
    return sum / 3.0;
}

using histogram = std::array<double, histogram_size>;

void add_to_cell(histogram& h, int i, int k, double weight, const double (&values)[channels])
{
    double* cell = h.data() + (i * cells_side + k) * channels;
    for (int ch = 0; ch < channels; ++ch)
        cell[ch] += values[ch] * weight;
}

histogram gradient_histogram(std::span<const double, 676> grid)
{
    histogram h{};
    const auto g = [&](int r, int c) { return grid[r * grid_side + c]; };
    for (int r = 1; r <= grid_side - 2; ++r) {
        for (int c = 1; c <= grid_side - 2; ++c) {
            const double dx = g(r, c - 1) - g(r, c + 1);
            const double dy = g(r - 1, c) - g(r + 1, c);
            const double values[channels] = {std::max(dx, 0.0), std::max(-dx, 0.0),
                                             std::max(dy, 0.0), std::max(-dy, 0.0)};
            const double px = (c - 2.5) * 0.25;
            const double py = (r - 2.5) * 0.25;
            const int i = int(std::floor(py));
            const int k = int(std::floor(px));
            const double fy = py - i;
            const double fx = px - k;
            const int last = cells_side - 1;
            if (i >= 0 && k >= 0)
                add_to_cell(h, i, k, (1 - fx) * (1 - fy), values);
            if (i >= 0 && k < last)
                add_to_cell(h, i, k + 1, fx * (1 - fy), values);
            if (i < last && k >= 0)
                add_to_cell(h, i + 1, k, (1 - fx) * fy, values);
            if (i < last && k < last)
                add_to_cell(h, i + 1, k + 1, fx * fy, values);
        }
    }
    return h;
}

// Scales to unit length, clipping values at 0.25 and scaling again while any
// was clipped; the tenth pass only scales.
void normalise(histogram& h)
{
    for (int pass = 1; pass <= 10; ++pass) {
        double energy = 1e-8;
        for (const double v : h)
            energy += v * v;
        const double scale = 1.0 / std::sqrt(energy);
        for (double& v : h)
            v *= scale;
        if (pass == 10)
            return;
        bool clipped = false;
        for (double& v : h) {
            if (v >= 0.25) {
                v = 0.25;
                clipped = true;
            }
        }
        if (!clipped)
            return;
    }
}

}  // namespace

std::vector<std::uint64_t> signature_integral_image(const std::uint8_t* pixels, int width, int height,
                                                    std::ptrdiff_t stride, int orientation)
{
    if (!pixels || width < 1 || height < 1)
        return {};
    const bool quarter = orientation == 1 || orientation == 3;
    const int rows = quarter ? width : height;
    const int columns = quarter ? height : width;
    // Turned entry (j, k) is the source pixel at origin + j * down + k * across.
    const std::ptrdiff_t right = 4;
    const std::ptrdiff_t last_row = std::ptrdiff_t(height - 1) * stride;
    const std::ptrdiff_t last_column = std::ptrdiff_t(width - 1) * 4;
    std::ptrdiff_t origin = 0;
    std::ptrdiff_t down = stride;
    std::ptrdiff_t across = right;
    switch (orientation) {
    case 1: origin = last_column, down = -right, across = stride; break;
    case 2: origin = last_row + last_column, down = -stride, across = -right; break;
    case 3: origin = last_row, down = right, across = -stride; break;
    default: break;
    }
    std::vector<std::uint64_t> s(std::size_t(rows) * std::size_t(columns));
    for (int j = 0; j < rows; ++j) {
        std::uint64_t* row = s.data() + std::ptrdiff_t(j) * columns;
        const std::uint64_t* above = j > 0 ? row - columns : nullptr;
        const std::uint8_t* p = pixels + origin + j * down;
        std::uint64_t run = 0;
        for (int k = 0; k < columns; ++k, p += across) {
            run += grey3(p);
            row[k] = above ? above[k] + run : run;
        }
    }
    return s;
}

void signature_smooth_grid(int width, int height, std::span<const std::uint64_t> integral,
                           std::span<double, 676> out)
{
    static constexpr double scales[3] = {0.4, 0.8, 1.6};
    static constexpr double weights[3] = {0.19696730931294493, 0.44811173662049675,
                                          0.2780373004531941};
    const double cw = width / 28.0;
    const double ch = height / 28.0;
    const double norm = 1.0
        / (cw * ch
           * (scales[0] * weights[0] + scales[1] * weights[1] + scales[2] * weights[2]));
    const auto at = [&](double x, double y) { return read_integral(integral, width, height, x, y); };
    for (int r = 0; r < grid_side; ++r) {
        for (int c = 0; c < grid_side; ++c) {
            const double x = (c + 1.5) * cw;
            const double y = (r + 1.5) * ch;
            double sum = 0;
            for (int i = 0; i < 3; ++i) {
                const double hx = scales[i] * cw / 2;
                const double hy = scales[i] * ch / 2;
                const double w = weights[i];
                sum += w * at(x - hx - 1, y - hy - 1) - w * at(x + hx, y - hy - 1)
                    - w * at(x - hx - 1, y + hy) + w * at(x + hx, y + hy);
            }
            out[r * grid_side + c] = sum * norm;
        }
    }
}

te::image_signature calc_signature(const std::uint8_t* first_pixel, int side, std::ptrdiff_t stride)
{
    te::image_signature result;
    if (!first_pixel || side < 2)
        return result;
    const int orientation = brightest_corner(first_pixel, side, stride);
    const std::vector<std::uint64_t> integral =
        signature_integral_image(first_pixel, side, side, stride, orientation);
    std::array<double, 676> grid;
    signature_smooth_grid(side, side, integral, grid);
    histogram h = gradient_histogram(grid);
    normalise(h);
    for (std::size_t i = 0; i < result.bytes.size(); ++i) {
        const double v = std::min(h[signature_offset + i] * 1024.0, 255.0);
        result.bytes[i] = std::uint8_t(v);
    }
    return result;
}

}  // namespace pix
