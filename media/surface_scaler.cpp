// media/surface_scaler.cpp: bicubic resizing of BGRA surfaces.
#include "media/surface_scaler.h"

#include "media/ffmpeg_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The shares of an area reduction along one axis from `from` pixels to `to`
// (to <= from): output pixel i covers source span [i s, (i + 1) s), s =
// from / to, and source pixel first[i] + k adds weights[i * taps + k] (the
// part of the span it covers over s; zero past the span) of itself.
struct axis_shares {
    int taps = 0;
    std::vector<int> first;
    std::vector<float> weights;
};

axis_shares area_shares(int from, int to)
{
    axis_shares shares;
    const double span = static_cast<double>(from) / to;
    shares.taps = static_cast<int>(std::ceil(span)) + 1;
    shares.first.resize(static_cast<std::size_t>(to));
    shares.weights.assign(static_cast<std::size_t>(to) * shares.taps, 0.0F);
    for (int i = 0; i < to; ++i) {
        const double begin = i * span;
        const double end = (i + 1) * span;
        const int first = std::min(static_cast<int>(begin), from - 1);
        shares.first[static_cast<std::size_t>(i)] = first;
        for (int k = 0; k < shares.taps && first + k < from; ++k) {
            const double covered = std::min(end, first + k + 1.0) - std::max(begin, static_cast<double>(first + k));
            if (covered > 0)
                shares.weights[static_cast<std::size_t>(i) * shares.taps + k] = static_cast<float>(covered / span);
        }
    }
    return shares;
}

std::uint8_t to_channel(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value + 0.5F), 0, 255));
}

}  // namespace

bool area_reduce(const pix::surface& source, pix::surface& out, pix::sizei target)
{
    if (!source.is_valid() || target.cx < 1 || target.cy < 1 || target.cx > source.width ||
        target.cy > source.height || !pix::surface::is_allocatable(target.cx, target.cy))
        return false;
    const axis_shares across = area_shares(source.width, target.cx);
    const axis_shares down = area_shares(source.height, target.cy);
    const std::size_t row_floats = static_cast<std::size_t>(target.cx) * 4;

    // Each source row reduced across, in floats, then the columns down.
    std::vector<float> narrowed(row_floats * static_cast<std::size_t>(source.height));
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* in = source.row(y);
        float* to = narrowed.data() + row_floats * static_cast<std::size_t>(y);
        for (int x = 0; x < target.cx; ++x) {
            const float* weights = across.weights.data() + static_cast<std::size_t>(x) * across.taps;
            const std::uint8_t* from = in + static_cast<std::ptrdiff_t>(across.first[static_cast<std::size_t>(x)]) * 4;
            const int taps = std::min(across.taps, source.width - across.first[static_cast<std::size_t>(x)]);
            float sum[4] = {};
            for (int k = 0; k < taps; ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += weights[k] * from[k * 4 + c];
            std::copy(sum, sum + 4, to + static_cast<std::ptrdiff_t>(x) * 4);
        }
    }
    pix::surface reduced;
    if (!reduced.allocate(target.cx, target.cy, source.has_alpha))
        return false;
    std::vector<float> sum(row_floats);
    for (int y = 0; y < target.cy; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0F);
        const float* weights = down.weights.data() + static_cast<std::size_t>(y) * down.taps;
        const int first = down.first[static_cast<std::size_t>(y)];
        for (int k = 0; k < down.taps && first + k < source.height; ++k) {
            if (weights[k] == 0.0F)
                continue;
            const float* from = narrowed.data() + row_floats * static_cast<std::size_t>(first + k);
            for (std::size_t i = 0; i < row_floats; ++i)
                sum[i] += weights[k] * from[i];
        }
        std::uint8_t* to = reduced.row(y);
        for (std::size_t i = 0; i < row_floats; ++i)
            to[i] = to_channel(sum[i]);
    }
    out = std::move(reduced);
    return true;
}

bool pix::surface_scaler::scale(const pix::surface& source, pix::surface& out, pix::sizei target)
{
    if (!source.is_valid() || !pix::surface::is_allocatable(target.cx, target.cy))
        return false;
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
