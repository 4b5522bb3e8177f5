// catalogue/signature_index.cpp: the directions of greatest spread, the k-d
// tree over the projections and its search.
#include "catalogue/signature_index.h"

#include "foundation/hash_mix.h"
#include "foundation/run_on_threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace te {

namespace {

// The signatures whose spread chooses the axes: enough to find the main
// directions, few enough that choosing costs well under a millisecond.
constexpr std::size_t sample_size = 1024;
// Below this many signatures a search reads them all: axes buy nothing.
constexpr std::size_t least_for_axes = 64;
// Rounds of the subspace iteration that turns the axes towards the
// directions of greatest spread. Exactness never depends on it.
constexpr int axis_rounds = 16;
// The signatures one thread projects at least, so that small sets stay on
// the calling thread.
constexpr std::size_t projections_per_thread = 16384;
// From this many signatures on, the tree's top levels are built first and
// the 2^top_levels subtrees below them on every core.
constexpr std::size_t points_to_build_apart = 32768;
constexpr int top_levels = 4;

// The squared distance from `q` to the box [low, high] of projections (0
// inside it). The terms are summed in one fixed order, and rounding is
// monotone term by term, so a box never lies further than a point within
// it, whose distance is box_gap(q, p, p).
inline float box_gap(const std::array<float, 8>& q, const std::array<float, 8>& low,
                     const std::array<float, 8>& high)
{
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    const __m128 q0 = _mm_loadu_ps(q.data()), q1 = _mm_loadu_ps(q.data() + 4);
    const __m128 g0 = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(low.data()), q0),
                                            _mm_sub_ps(q0, _mm_loadu_ps(high.data()))),
                                 zero);
    const __m128 g1 = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(low.data() + 4), q1),
                                            _mm_sub_ps(q1, _mm_loadu_ps(high.data() + 4))),
                                 zero);
    __m128 sum = _mm_add_ps(_mm_mul_ps(g0, g0), _mm_mul_ps(g1, g1));
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
    return _mm_cvtss_f32(sum);
#else
    std::array<float, 4> lanes;
    for (std::size_t k = 0; k < 4; ++k) {
        const float g0 = std::max(std::max(low[k] - q[k], q[k] - high[k]), 0.f);
        const float g1 = std::max(std::max(low[k + 4] - q[k + 4], q[k + 4] - high[k + 4]), 0.f);
        lanes[k] = g0 * g0 + g1 * g1;
    }
    return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
#endif
}

// The sum of the squared gaps of the 64 byte pairs.
inline int squared_gap(const image_signature& a, const image_signature& b)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i total = _mm_setzero_si128();
    for (std::size_t at = 0; at < 64; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.bytes.data() + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.bytes.data() + at));
        const __m128i gap = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
        const __m128i low = _mm_unpacklo_epi8(gap, zero);
        const __m128i high = _mm_unpackhi_epi8(gap, zero);
        total = _mm_add_epi32(total, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
    }
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4e));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xb1));
    return _mm_cvtsi128_si32(total);
#else
    int total = 0;
    for (std::size_t i = 0; i < 64; ++i) {
        const int gap = int(a.bytes[i]) - int(b.bytes[i]);
        total += gap * gap;
    }
    return total;
#endif
}

inline bool similar(const image_signature& a, const image_signature& b)
{
    return squared_gap(a, b) < signature_similarity_threshold;
}

using matrix = std::array<std::array<double, 64>, 64>;

// The covariance of the bytes over an even sample of `signatures`.
matrix sample_covariance(const std::vector<const image_signature*>& signatures)
{
    const std::size_t step = std::max<std::size_t>(1, signatures.size() / sample_size);
    std::array<double, 64> mean{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < signatures.size(); i += step, ++count)
        for (std::size_t j = 0; j < 64; ++j)
            mean[j] += signatures[i]->bytes[j];
    for (double& m : mean)
        m /= double(count);
    matrix covariance{};
    for (std::size_t i = 0; i < signatures.size(); i += step) {
        std::array<double, 64> d;
        for (std::size_t j = 0; j < 64; ++j)
            d[j] = signatures[i]->bytes[j] - mean[j];
        for (std::size_t a = 0; a < 64; ++a)
            for (std::size_t b = 0; b <= a; ++b)
                covariance[a][b] += d[a] * d[b];
    }
    for (std::size_t a = 0; a < 64; ++a)
        for (std::size_t b = 0; b < a; ++b)
            covariance[b][a] = covariance[a][b];
    return covariance;
}

// Makes the vectors orthonormal in order (Gram-Schmidt); a vector left
// without length becomes zero.
template <std::size_t n>
void orthonormalise(std::array<std::array<double, 64>, n>& vectors)
{
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t p = 0; p < k; ++p) {
            const double dot = std::inner_product(vectors[k].begin(), vectors[k].end(), vectors[p].begin(), 0.0);
            for (std::size_t j = 0; j < 64; ++j)
                vectors[k][j] -= dot * vectors[p][j];
        }
        const double length =
            std::sqrt(std::inner_product(vectors[k].begin(), vectors[k].end(), vectors[k].begin(), 0.0));
        for (double& v : vectors[k])
            v = length > 1e-9 ? v / length : 0.0;
    }
}

}  // namespace

std::size_t image_signature_hash::operator()(const image_signature& s) const
{
    std::size_t hash = 0;
    for (std::size_t at = 0; at < s.bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.bytes.data() + at, 8);
        hash = hash_mix(hash, word);
    }
    return hash;
}

signature_index::signature_index(const std::vector<const image_signature*>& signatures)
{
    if (signatures.size() >= least_for_axes)
        choose_axes(signatures);
    m_signatures = signatures;
    m_points.resize(signatures.size());
    const std::size_t threads = std::clamp<std::size_t>(signatures.size() / projections_per_thread, 1,
                                                        std::max(1u, std::thread::hardware_concurrency()));
    run_on_threads(threads, [&](std::size_t part) {
        const std::size_t first = signatures.size() * part / threads;
        const std::size_t last = signatures.size() * (part + 1) / threads;
        for (std::size_t i = first; i < last; ++i)
            m_points[i] = {project(*signatures[i]), static_cast<std::uint32_t>(i)};
    });
    m_nodes.reserve(2 * (signatures.size() / leaf_size) + 1);
    build_tree();
}

void signature_index::choose_axes(const std::vector<const image_signature*>& signatures)
{
    const matrix covariance = sample_covariance(signatures);
    std::array<std::array<double, 64>, dims> axes;
    std::uint32_t seed = 12345;
    for (auto& axis : axes)
        for (double& v : axis) {
            seed = seed * 1664525u + 1013904223u;
            v = double(seed >> 8) / double(1u << 24) - 0.5;
        }
    orthonormalise(axes);
    for (int round = 0; round < axis_rounds; ++round) {
        std::array<std::array<double, 64>, dims> turned{};
        for (std::size_t k = 0; k < dims; ++k)
            for (std::size_t a = 0; a < 64; ++a)
                turned[k][a] = std::inner_product(covariance[a].begin(), covariance[a].end(), axes[k].begin(), 0.0);
        axes = turned;
        orthonormalise(axes);
    }
    for (std::size_t k = 0; k < dims; ++k)
        for (std::size_t j = 0; j < 64; ++j)
            m_by_byte[j][k] = static_cast<float>(axes[k][j]);
    // The float axes are orthonormal only up to rounding: their Gram matrix
    // G = A A^T has A's largest squared stretch as its largest eigenvalue,
    // which its largest absolute row sum bounds.
    double stretch = 0;
    for (std::size_t k = 0; k < dims; ++k) {
        double row = 0;
        for (std::size_t p = 0; p < dims; ++p) {
            double dot = 0;
            for (std::size_t j = 0; j < 64; ++j)
                dot += double(m_by_byte[j][k]) * double(m_by_byte[j][p]);
            row += std::abs(dot);
        }
        stretch = std::max(stretch, row);
    }
    // Projections are summed in float (64 terms of at most 255 each):
    // their rounding moves a projected squared distance by far less than 1.
    m_reach = static_cast<float>((signature_similarity_threshold - 1) * stretch * 1.001 + 1.0);
}

signature_index::coords signature_index::project(const image_signature& s) const
{
    coords out{};
    if (m_reach == 0)
        return out;
    // Byte by byte, all axes at once: the sums over the axes vectorise.
    for (std::size_t j = 0; j < 64; ++j) {
        const float byte = s.bytes[j];
        for (std::size_t k = 0; k < dims; ++k)
            out[k] += m_by_byte[j][k] * byte;
    }
    return out;
}

std::uint32_t signature_index::bound_and_split(node& n)
{
    n.low.fill(INFINITY);
    n.high.fill(-INFINITY);
    for (std::uint32_t i = n.first; i < n.last; ++i)
        for (std::size_t k = 0; k < dims; ++k) {
            n.low[k] = std::min(n.low[k], m_points[i].at[k]);
            n.high[k] = std::max(n.high[k], m_points[i].at[k]);
        }
    if (n.first == n.last)
        n.low = n.high = coords{};
    if (n.last - n.first <= leaf_size || m_reach == 0)
        return n.first;
    std::size_t dim = 0;
    for (std::size_t k = 1; k < dims; ++k)
        if (n.high[k] - n.low[k] > n.high[dim] - n.low[dim])
            dim = k;
    if (!(n.high[dim] > n.low[dim]))
        return n.first;  // all projected alike: nothing to split on
    const std::uint32_t mid = n.first + (n.last - n.first) / 2;
    std::nth_element(m_points.begin() + n.first, m_points.begin() + mid, m_points.begin() + n.last,
                     [dim](const projected_point& a, const projected_point& b) { return a.at[dim] < b.at[dim]; });
    return mid;
}

std::uint32_t signature_index::build(std::uint32_t first, std::uint32_t last, std::vector<node>& nodes)
{
    const auto at = static_cast<std::uint32_t>(nodes.size());
    node n;
    n.first = first;
    n.last = last;
    const std::uint32_t mid = bound_and_split(n);
    nodes.push_back(n);
    if (mid == first)
        return at;
    const std::uint32_t near = build(first, mid, nodes);
    nodes[at].near = near;
    nodes[at].far = build(mid, last, nodes);
    return at;
}

std::uint32_t signature_index::build_top(std::uint32_t first, std::uint32_t last, int levels,
                                         std::vector<subtree>& below)
{
    const auto at = static_cast<std::uint32_t>(m_nodes.size());
    node n;
    n.first = first;
    n.last = last;
    if (levels == 0) {
        m_nodes.push_back(n);
        below.push_back({at, first, last});
        return at;
    }
    const std::uint32_t mid = bound_and_split(n);
    m_nodes.push_back(n);
    if (mid == first)
        return at;
    const std::uint32_t near = build_top(first, mid, levels - 1, below);
    m_nodes[at].near = near;
    m_nodes[at].far = build_top(mid, last, levels - 1, below);
    return at;
}

void signature_index::build_tree()
{
    const auto count = static_cast<std::uint32_t>(m_points.size());
    std::vector<subtree> below;
    build_top(0, count, count >= points_to_build_apart ? top_levels : 0, below);
    // Each subtree into nodes of its own, its root first.
    std::vector<std::vector<node>> parts(below.size());
    std::atomic<std::size_t> next{0};
    const std::size_t threads = std::clamp<std::size_t>(count / points_to_build_apart, 1,
                                                        std::max(1u, std::thread::hardware_concurrency()));
    run_on_threads(std::min(threads, below.size()), [&](std::size_t) {
        for (std::size_t k; (k = next.fetch_add(1)) < below.size();) {
            parts[k].reserve(2 * ((below[k].last - below[k].first) / leaf_size) + 1);
            build(below[k].first, below[k].last, parts[k]);
        }
    });
    // A subtree's root takes the place of its node; the others follow the
    // nodes so far, their children moved with them.
    for (std::size_t k = 0; k < below.size(); ++k) {
        const auto base = static_cast<std::uint32_t>(m_nodes.size()) - 1;
        const auto moved = [&](std::uint32_t i) { return i == 0 ? 0 : base + i; };
        for (std::size_t i = 0; i < parts[k].size(); ++i) {
            node n = parts[k][i];
            n.near = moved(n.near);
            n.far = moved(n.far);
            if (i == 0)
                m_nodes[below[k].at] = n;
            else
                m_nodes.push_back(n);
        }
        parts[k] = {};
    }
}

template <class Found>
void signature_index::search(const image_signature& asked, Found found) const
{
    if (m_nodes.empty())
        return;
    const coords q = project(asked);
    // Nodes still to visit. Each visit of an inner node replaces it with
    // its two children, so the stack never holds more than one entry per
    // level of the tree, whose levels halve their points (at most 32
    // levels for 32-bit counts), and one more.
    std::array<std::uint32_t, 64> stack;
    std::size_t size = 0;
    stack[size++] = 0;
    while (size > 0) {
        const std::uint32_t at = stack[--size];
        const node& n = m_nodes[at];
        if (box_gap(q, n.low, n.high) > m_reach)
            continue;
        if (n.far != 0) {
            stack[size++] = n.far;
            stack[size++] = n.near;
            continue;
        }
        for (std::uint32_t k = n.first; k < n.last; ++k)
            if (const projected_point& p = m_points[k];
                box_gap(q, p.at, p.at) <= m_reach && similar(asked, *m_signatures[p.filed]) && found(p.filed))
                return;
    }
}

std::vector<std::uint32_t> signature_index::order() const
{
    std::vector<std::uint32_t> out;
    out.reserve(m_points.size());
    for (const projected_point& p : m_points)
        out.push_back(p.filed);
    return out;
}

void signature_index::find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const
{
    search(asked, [&](std::uint32_t k) {
        found.push_back(k);
        return false;
    });
}

bool signature_index::has_similar(const image_signature& asked) const
{
    bool any = false;
    search(asked, [&](std::uint32_t) { return any = true; });
    return any;
}

}  // namespace te
