// media/surface_scaler.cpp: bicubic and area-averaging resizing of BGRA
// surfaces.
#include "media/surface_scaler.h"

#include "media/ffmpeg_library.h"

#include <algorithm>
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
// a row or column holds what is left). False when it cannot be allocated.
bool average_blocks(const pix::surface& source, int fx, int fy, pix::surface& out)
{
    const int width = (source.width + fx - 1) / fx;
    const int height = (source.height + fy - 1) / fy;
    if (!out.allocate(width, height, source.has_alpha))
        return false;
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
    return true;
}

// The source pixels one target pixel of an axis averages: from `first`,
// `weights` (summing to 1 << weight_bits) for each in turn.
struct area_span {
    int first = 0;
    int count = 0;
    int weights_at = 0;  // in area_axis::weights
};

constexpr int weight_bits = 14;

struct area_axis {
    std::vector<area_span> spans;
    std::vector<std::int32_t> weights;
};

// The spans of an axis of `from` pixels reduced to `to` (0 < to <= from):
// target pixel i covers [i * from / to, (i + 1) * from / to) of the source,
// each source pixel weighed by the length it shares with that range, in
// exact integer units of 1 / to of a pixel.
area_axis area_spans(int from, int to)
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

// `source` reduced to `target` (no side larger than the source's) by area
// averaging: each target row first gathers its source rows (integer sums of
// whole rows, which the compiler turns into vector code), then each target
// pixel gathers its columns of that row, four channels at once. False when a
// block cannot be allocated.
bool average_areas(const pix::surface& source, pix::sizei target, pix::surface& out)
{
    const area_axis rows = area_spans(source.height, target.cy);
    const area_axis columns = area_spans(source.width, target.cx);
    std::vector<float> column_weights(columns.weights.size());
    for (std::size_t i = 0; i < column_weights.size(); ++i)
        column_weights[i] = static_cast<float>(columns.weights[i]) / (1 << weight_bits);
    const auto row_values = static_cast<std::size_t>(source.width) * 4;
    pix::surface reduced;
    if (!reduced.allocate(target.cx, target.cy, source.has_alpha))
        return false;
    const auto sums = std::make_unique_for_overwrite<std::uint32_t[]>(row_values);
    const auto shortened = std::make_unique_for_overwrite<channels[]>(static_cast<std::size_t>(source.width));
    for (int y = 0; y < target.cy; ++y) {
        const area_span& span = rows.spans[static_cast<std::size_t>(y)];
        std::uint32_t* sum = sums.get();
        std::fill(sum, sum + row_values, 0u);
        for (int k = 0; k < span.count; ++k) {
            const auto weight = static_cast<std::uint32_t>(rows.weights[static_cast<std::size_t>(span.weights_at + k)]);
            const std::uint8_t* in = source.row(span.first + k);
            for (std::size_t v = 0; v < row_values; ++v)
                sum[v] += weight * in[v];
        }
        auto* row = reinterpret_cast<float*>(shortened.get());
        constexpr float unit = 1.0f / (1 << weight_bits);
        for (std::size_t v = 0; v < row_values; ++v)
            row[v] = static_cast<float>(sum[v]) * unit;
        std::uint8_t* to = reduced.row(y);
        for (const area_span& column : columns.spans) {
            channels mean = {0.5f, 0.5f, 0.5f, 0.5f};  // rounds to the nearest level below
            const float* weight = column_weights.data() + column.weights_at;
            const channels* pixel = shortened.get() + column.first;
            for (int k = 0; k < column.count; ++k)
                mean += pixel[k] * weight[k];
            for (int c = 0; c < 4; ++c)
                to[c] = static_cast<std::uint8_t>(std::min(mean[c], 255.0f));
            to += 4;
        }
    }
    out = std::move(reduced);
    return true;
}

}  // namespace

bool area_reduce(const pix::surface& source, pix::surface& out, pix::sizei target)
{
    if (!source.is_valid() || target.cx < 1 || target.cy < 1 || target.cx > source.width ||
        target.cy > source.height || !pix::surface::is_allocatable(target.cx, target.cy))
        return false;
    return average_areas(source, target, out);
}

bool pix::surface_scaler::scale(const pix::surface& source, pix::surface& out, pix::sizei target, scale_filter filter)
{
    if (!source.is_valid() || !pix::surface::is_allocatable(target.cx, target.cy))
        return false;
    if (filter == scale_filter::area && target.cx <= source.width && target.cy <= source.height)
        return area_reduce(source, out, target);
    const int fx = block_factor(source.width, target.cx);
    const int fy = block_factor(source.height, target.cy);
    if (fx > 1 || fy > 1) {
        pix::surface averaged;
        return average_blocks(source, fx, fy, averaged) && scale(averaged, out, target);
    }
    if (!te::ff::load(te::ff::library::swscale))
        return false;
    // Colour at full width: by default libswscale takes the colour of pixel
    // pairs, and the pair of an odd row's last pixel is the padding after it,
    // whose bytes are undefined.
    m_context = te::ff::sws_getCachedContext(m_context, source.width, source.height, AV_PIX_FMT_BGRA, target.cx,
                                             target.cy, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_FULL_CHR_H_INP, nullptr,
                                             nullptr, nullptr);
    if (m_context == nullptr)
        return false;
    pix::surface scaled;
    if (!scaled.allocate(target.cx, target.cy, source.has_alpha))
        return false;
    const std::uint8_t* const source_planes[1] = {source.pixels.data()};
    const int source_strides[1] = {source.stride};
    std::uint8_t* const out_planes[1] = {scaled.pixels.data()};
    const int out_strides[1] = {scaled.stride};
    if (te::ff::sws_scale(m_context, source_planes, source_strides, 0, source.height, out_planes, out_strides) !=
        target.cy)
        return false;
    out = std::move(scaled);
    return true;
}

}  // namespace pix
