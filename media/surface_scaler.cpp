// media/surface_scaler.cpp: bicubic, area-averaging and bilinear resizing
// of BGRA surfaces.
#include "media/surface_scaler.h"

#include "media/ffmpeg_library.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace pix {

pix::surface_scaler::~surface_scaler()
{
    if (m_context)  // a scaler never used has not loaded libswscale
        te::ff::sws_freeContext(m_context);
}

namespace {

// The largest reduction along one axis left to the bicubic filter. Its
// filter reads about four source lines per reduction step for every output
// line, and its set-up grows with the reduction: a 1 x 1,700,000 strip fitted
// into 64 x 64 took two seconds. A larger reduction is first done by
// averaging whole blocks of pixels. Thumbnails of ordinary pictures stay
// below it and are scaled exactly as before.
constexpr int max_filter_reduction = 64;

// The factor by which to average blocks along an axis of `from` pixels
// reduced to `to`: 1 while the filter can do it alone, else the least that
// leaves it at most max_filter_reduction. (Rounded down, the factor could
// leave the filter a little more, wider than libswscale's 256 taps, and the
// picture then came out a few levels too dark.)
int block_factor(int from, int to)
{
    const std::int64_t limit = std::int64_t{to} * max_filter_reduction;
    return from > limit ? static_cast<int>((from + limit - 1) / limit) : 1;
}

// `source` reduced by averaging blocks of fx x fy pixels (the last block of
// a row or column holds what is left). Invalid when it cannot be allocated.
pix::surface average_blocks(const pix::surface& source, int fx, int fy)
{
    const int width = (source.width + fx - 1) / fx;
    const int height = (source.height + fy - 1) / fy;
    pix::surface out;
    if (!out.allocate(width, height, source.has_alpha))
        return {};
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int first_row = y * fy;
        const int rows = std::min(fy, source.height - first_row);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* in = source.row(first_row + r);
            for (int x = 0; x < source.width; ++x)
                for (int c = 0; c < 4; ++c)
                    sums[static_cast<std::size_t>(x / fx) * 4 + c] += in[x * 4 + c];
        }
        std::uint8_t* to = out.row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint64_t count = static_cast<std::uint64_t>(rows) * std::min(fx, source.width - x * fx);
            for (int c = 0; c < 4; ++c)
                to[x * 4 + c] = static_cast<std::uint8_t>((sums[static_cast<std::size_t>(x) * 4 + c] + count / 2) / count);
        }
    }
    return out;
}

// The source pixels one target pixel of an axis averages: from `first`,
// `weights` (summing to one in the axis's units) for each in turn.
struct area_span {
    int first = 0;
    int count = 0;
    int weights_at = 0;  // in area_axis::weights
};

// Weights are whole multiples of 1 / (1 << bits).
constexpr int fine_bits = 14;
// Rows reduced by less than this are summed in 16 bits with weights of
// 8 bits (each share off by at most 1/512, a level at most): eight values
// at a time.
constexpr int coarse_bits = 8;
constexpr int coarse_reduction = 4;

struct area_axis {
    std::vector<area_span> spans;
    std::vector<std::int32_t> weights;
};

// The spans of an axis of `from` pixels reduced to `to` (0 < to <= from):
// target pixel i covers [i * from / to, (i + 1) * from / to) of the source,
// each source pixel weighed by the length it shares with that range
// (exact in units of 1 / to of a pixel), in units of 1 / (1 << weight_bits).
area_axis area_spans(int from, int to, int weight_bits)
{
    area_axis axis;
    axis.spans.reserve(static_cast<std::size_t>(to));
    axis.weights.reserve(static_cast<std::size_t>(to) * (static_cast<std::size_t>(from / to) + 2));
    const std::int64_t whole = from;  // one target pixel's length, in 1/to units
    for (int i = 0; i < to; ++i) {
        const std::int64_t begin = std::int64_t{i} * from;  // in 1/to units
        const std::int64_t end = begin + whole;
        area_span span;
        span.first = static_cast<int>(begin / to);
        span.weights_at = static_cast<int>(axis.weights.size());
        std::int32_t given = 0;
        for (std::int64_t j = span.first; j * to < end && j < from; ++j) {
            const std::int64_t covered = std::min(end, (j + 1) * to) - std::max(begin, j * to);
            const auto weight = static_cast<std::int32_t>((covered << weight_bits) / whole);
            axis.weights.push_back(weight);
            given += weight;
            ++span.count;
        }
        // The rounding left over goes to the largest share, so that a plain
        // colour stays exactly that colour.
        auto first = axis.weights.begin() + span.weights_at;
        *std::max_element(first, first + span.count) += (1 << weight_bits) - given;
        axis.spans.push_back(span);
    }
    return axis;
}

// Four channels of a pixel, for the compiler's vector instructions.
using channels = float __attribute__((vector_size(16)));

// `sum` (row_values values) becomes the source rows of `span` weighed by
// their shares, as T; the weights and levels fit T's products.
template <typename T>
void sum_rows(const pix::surface& source, const area_axis& rows, const area_span& span, T* sum,
              std::size_t row_values)
{
    const auto weight_of = [&](int k) { return static_cast<T>(rows.weights[static_cast<std::size_t>(span.weights_at + k)]); };
    const T first_weight = weight_of(0);
    const std::uint8_t* first = source.row(span.first);
    for (std::size_t v = 0; v < row_values; ++v)
        sum[v] = static_cast<T>(first_weight * static_cast<T>(first[v]));
    for (int k = 1; k < span.count; ++k) {
        const T weight = weight_of(k);
        const std::uint8_t* in = source.row(span.first + k);
        for (std::size_t v = 0; v < row_values; ++v)
            sum[v] = static_cast<T>(sum[v] + weight * static_cast<T>(in[v]));
    }
}

// `row` (row_values values) becomes the source rows of `span` summed by
// their weights, in units of 1 / (1 << weight_bits) of a level.
void shorten_rows(const pix::surface& source, const area_axis& rows, const area_span& span, int weight_bits,
                  float* row, std::size_t row_values, std::uint16_t* coarse, std::uint32_t* fine)
{
    if (weight_bits == coarse_bits) {
        sum_rows(source, rows, span, coarse, row_values);
        for (std::size_t v = 0; v < row_values; ++v)
            row[v] = static_cast<float>(coarse[v]);
        return;
    }
    sum_rows(source, rows, span, fine, row_values);
    for (std::size_t v = 0; v < row_values; ++v)
        row[v] = static_cast<float>(static_cast<std::int32_t>(fine[v]));
}

// The columns of an axis as the same number of taps each: a span of fewer
// source pixels is moved left (at the right edge) or padded on the right
// with weights of zero, so that the pixels of a row are gathered by one
// unchanging sequence (no branch that mispredicts from pixel to pixel).
struct column_taps {
    int taps = 0;
    std::vector<int> firsts;      // per target pixel
    std::vector<float> weights;   // taps per target pixel
};

column_taps even_columns(const area_axis& columns, int width, float unit)
{
    column_taps out;
    for (const area_span& span : columns.spans)
        out.taps = std::max(out.taps, span.count);
    out.taps = std::min(out.taps, width);
    out.firsts.reserve(columns.spans.size());
    out.weights.assign(columns.spans.size() * static_cast<std::size_t>(out.taps), 0.0f);
    float* weight = out.weights.data();
    for (const area_span& span : columns.spans) {
        const int first = std::min(span.first, width - out.taps);
        out.firsts.push_back(first);
        for (int k = 0; k < span.count; ++k)
            weight[span.first - first + k] = static_cast<float>(columns.weights[static_cast<std::size_t>(span.weights_at + k)]) * unit;
        weight += out.taps;
    }
    return out;
}

// The pixels of `row` gathered into `means` by `columns`, TAPS taps each
// (0: columns.taps, as a loop).
template <int TAPS>
void gather_columns(const channels* row, const column_taps& columns, channels* means)
{
    const int taps = TAPS > 0 ? TAPS : columns.taps;
    const float* weight = columns.weights.data();
    for (const int first : columns.firsts) {
        const channels* pixel = row + first;
        channels sum = {0.5f, 0.5f, 0.5f, 0.5f};  // rounds to the nearest level below
        for (int k = 0; k < taps; ++k)
            sum += pixel[k] * weight[k];
        weight += taps;
        *means++ = sum;
    }
}

void gather_row(const channels* row, const column_taps& columns, channels* means)
{
    switch (columns.taps) {
    case 1: gather_columns<1>(row, columns, means); break;
    case 2: gather_columns<2>(row, columns, means); break;
    case 3: gather_columns<3>(row, columns, means); break;
    case 4: gather_columns<4>(row, columns, means); break;
    default: gather_columns<0>(row, columns, means); break;
    }
}

// `source` reduced to `target` (no side larger than the source's) by area
// averaging: each target row first gathers its source rows (integer sums of
// whole rows, which the compiler turns into vector code), then each target
// pixel gathers its columns of that row, four channels at once, and the
// row is rounded to the nearest levels. Invalid when a block cannot be
// allocated.
pix::surface average_areas(const pix::surface& source, pix::sizei target)
{
    const int row_bits = source.height < std::int64_t{target.cy} * coarse_reduction ? coarse_bits : fine_bits;
    const area_axis rows = area_spans(source.height, target.cy, row_bits);
    // The column weights also take the row weights' unit out.
    const float unit = 1.0f / static_cast<float>(1 << fine_bits) / static_cast<float>(1 << row_bits);
    const column_taps columns = even_columns(area_spans(source.width, target.cx, fine_bits), source.width, unit);
    const auto row_values = static_cast<std::size_t>(source.width) * 4;
    const auto target_values = static_cast<std::size_t>(target.cx) * 4;
    pix::surface reduced;
    if (!reduced.allocate(target.cx, target.cy, source.has_alpha))
        return {};
    const auto coarse = std::make_unique_for_overwrite<std::uint16_t[]>(row_values);
    const auto fine = std::make_unique_for_overwrite<std::uint32_t[]>(row_values);
    const auto shortened = std::make_unique_for_overwrite<channels[]>(static_cast<std::size_t>(source.width));
    const auto means = std::make_unique_for_overwrite<channels[]>(static_cast<std::size_t>(target.cx));
    for (int y = 0; y < target.cy; ++y) {
        shorten_rows(source, rows, rows.spans[static_cast<std::size_t>(y)], row_bits,
                     reinterpret_cast<float*>(shortened.get()), row_values, coarse.get(), fine.get());
        gather_row(shortened.get(), columns, means.get());
        // Every weight sum is one: a mean stays below 256.
        const auto* level = reinterpret_cast<const float*>(means.get());
        std::uint8_t* to = reduced.row(y);
        for (std::size_t v = 0; v < target_values; ++v)
            to[v] = static_cast<std::uint8_t>(static_cast<std::int32_t>(level[v]));
    }
    return reduced;
}

using surface_result = platform::result<pix::surface>;

// A picture that could not be allocated.
surface_result no_memory()
{
    return surface_result::failure(ENOMEM, "the scaled picture cannot be allocated");
}

// Where target pixel `i` of `target` samples a line of `source` pixels:
// the first of its two neighbours and the second's weight in 1/256.
struct tap {
    int first;
    int second;
    int weight;
};

std::vector<tap> linear_taps(int source, int target)
{
    std::vector<tap> taps(static_cast<std::size_t>(target));
    for (int i = 0; i < target; ++i) {
        const double at = std::clamp((i + 0.5) * source / target - 0.5, 0.0, source - 1.0);
        const int first = static_cast<int>(at);
        const int weight = static_cast<int>(std::lround((at - first) * 256));
        taps[static_cast<std::size_t>(i)] = {first, std::min(first + 1, source - 1), weight};
    }
    return taps;
}

}  // namespace

platform::result<pix::surface> bilinear_enlarge(const pix::surface& source, pix::sizei target)
{
    if (!source.is_valid() || target.cx < source.width || target.cy < source.height ||
        !pix::surface::is_allocatable(target.cx, target.cy))
        return surface_result::failure(EINVAL, "no picture, or a size it cannot be enlarged to");
    pix::surface enlarged;
    if (!enlarged.allocate(target.cx, target.cy, source.has_alpha))
        return surface_result::failure(ENOMEM, "no memory for the enlarged picture");
    const std::vector<tap> across = linear_taps(source.width, target.cx);
    const std::vector<tap> down = linear_taps(source.height, target.cy);
    for (int y = 0; y < target.cy; ++y) {
        const tap& t = down[static_cast<std::size_t>(y)];
        const std::uint8_t* upper = source.row(t.first);
        const std::uint8_t* lower = source.row(t.second);
        std::uint8_t* to = enlarged.row(y);
        for (const tap& a : across) {
            const std::uint8_t* p0 = upper + a.first * 4;
            const std::uint8_t* p1 = upper + a.second * 4;
            const std::uint8_t* q0 = lower + a.first * 4;
            const std::uint8_t* q1 = lower + a.second * 4;
            for (int c = 0; c < 4; ++c) {
                const int top = p0[c] * (256 - a.weight) + p1[c] * a.weight;
                const int bottom = q0[c] * (256 - a.weight) + q1[c] * a.weight;
                *to++ = static_cast<std::uint8_t>((top * (256 - t.weight) + bottom * t.weight + 32768) >> 16);
            }
        }
    }
    return enlarged;
}

platform::result<pix::surface> area_reduce(const pix::surface& source, pix::sizei target)
{
    if (!source.is_valid() || target.cx < 1 || target.cy < 1 || target.cx > source.width ||
        target.cy > source.height || !pix::surface::is_allocatable(target.cx, target.cy))
        return surface_result::failure(EINVAL, "no picture, or a size it cannot be reduced to");
    pix::surface reduced = average_areas(source, target);
    if (!reduced.is_valid())
        return no_memory();
    return reduced;
}

platform::result<pix::surface> pix::surface_scaler::scale(const pix::surface& source, pix::sizei target,
                                                          scale_filter filter)
{
    if (!source.is_valid() || !pix::surface::is_allocatable(target.cx, target.cy))
        return surface_result::failure(EINVAL, "no picture, or a size it cannot be scaled to");
    if (filter == scale_filter::area && target.cx <= source.width && target.cy <= source.height)
        return area_reduce(source, target);
    const int fx = block_factor(source.width, target.cx);
    const int fy = block_factor(source.height, target.cy);
    if (fx > 1 || fy > 1) {
        const pix::surface averaged = average_blocks(source, fx, fy);
        if (!averaged.is_valid())
            return no_memory();
        return scale(averaged, target);
    }
    if (!te::ff::load(te::ff::library::swscale))
        return surface_result::failure(ENOENT, "the scaling library (libswscale) cannot be loaded");
    // Colour at full width: by default libswscale takes the colour of pixel
    // pairs, and the pair of an odd row's last pixel is the padding after it,
    // whose bytes are undefined.
    m_context = te::ff::sws_getCachedContext(m_context, source.width, source.height, AV_PIX_FMT_BGRA, target.cx,
                                             target.cy, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_FULL_CHR_H_INP, nullptr,
                                             nullptr, nullptr);
    if (m_context == nullptr)
        return surface_result::failure(EINVAL, "libswscale has no scaler for these sizes");
    pix::surface scaled;
    if (!scaled.allocate(target.cx, target.cy, source.has_alpha))
        return no_memory();
    const std::uint8_t* const source_planes[1] = {source.pixels.data()};
    const int source_strides[1] = {source.stride};
    std::uint8_t* const out_planes[1] = {scaled.pixels.data()};
    const int out_strides[1] = {scaled.stride};
    if (te::ff::sws_scale(m_context, source_planes, source_strides, 0, source.height, out_planes, out_strides) !=
        target.cy)
        return surface_result::failure(EIO, "libswscale did not scale every row");
    return scaled;
}

}  // namespace pix
