// catalogue/signature_index.cpp: building the k-d tree of group sums and the
// distances the search prunes with.
#include "catalogue/signature_index.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace te {

namespace {

// Deeper than this a node stays a leaf, however many points it holds: the
// search keeps at most one pending node per level plus one, within its
// stack of 64.
constexpr int max_depth = 60;

// The sum of the absolute gaps of the 64 byte pairs.
inline int byte_gap(const std::uint8_t* a, const std::uint8_t* b)
{
#if defined(__SSE2__)
    __m128i total = _mm_setzero_si128();
    for (std::size_t at = 0; at < 64; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        total = _mm_add_epi64(total, _mm_sad_epu8(x, y));
    }
    return _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_srli_si128(total, 8));
#else
    int total = 0;
    for (std::size_t i = 0; i < 64; ++i)
        total += std::abs(int(a[i]) - int(b[i]));
    return total;
#endif
}

// The squared distance from `sums` to the box [low, high], each axis cut
// to cut.
template <class Sums>
inline int box_gap(const Sums& low, const Sums& high, const Sums& sums, int cut)
{
    int total = 0;
    for (std::size_t g = 0; g < sums.size(); ++g) {
        const int below = low[g] - sums[g];
        const int above = sums[g] - high[g];
        const int d = std::min(std::max({below, above, 0}), cut);
        total += d * d;
    }
    return total;
}

}  // namespace

signature_index::signature_index(const std::vector<const image_signature*>& signatures)
    : m_signatures(signatures)
{
    m_points.reserve(signatures.size());
    for (std::size_t i = 0; i < signatures.size(); ++i)
        m_points.push_back({signatures[i]->bytes, sums_of(*signatures[i]), static_cast<std::uint32_t>(i)});
    if (m_points.empty())
        return;
    m_nodes.reserve(2 * (m_points.size() / leaf_size + 1));
    m_nodes.emplace_back();
    build(0, 0, static_cast<std::uint32_t>(m_points.size()), 0);
}

signature_index::group_sums signature_index::sums_of(const image_signature& s)
{
    int sums[groups] = {};
    for (std::size_t i = 0; i < s.bytes.size(); ++i)
        sums[i / 4] += s.bytes[i];
    for (int half = 1; half < groups; half *= 2)
        for (int block = 0; block < groups; block += 2 * half)
            for (int i = block; i < block + half; ++i) {
                const int a = sums[i];
                const int b = sums[i + half];
                sums[i] = a + b;
                sums[i + half] = a - b;
            }
    group_sums turned;
    for (int g = 0; g < groups; ++g)
        turned[g] = static_cast<std::int16_t>(sums[g]);
    return turned;
}

void signature_index::find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const
{
    if (m_nodes.empty())
        return;
    const group_sums sums = sums_of(asked);
    std::size_t pending[64];
    std::size_t depth = 0;
    pending[depth++] = 0;
    while (depth > 0) {
        const node& n = m_nodes[pending[--depth]];
        if (box_gap(n.low, n.high, sums, gap_cut) > max_group_gap)
            continue;
        if (n.left != 0) {
            pending[depth++] = n.left;
            pending[depth++] = n.left + 1;
            continue;
        }
        for (std::size_t i = n.first; i < n.last; ++i) {
            const point& p = m_points[i];
            if (byte_gap(p.bytes.data(), asked.bytes.data()) <= max_similar_sum_gap
                && signature_is_similar(asked, *m_signatures[p.signature]))
                found.push_back(p.signature);
        }
    }
}

void signature_index::build(std::size_t at, std::uint32_t first, std::uint32_t last, int depth)
{
    group_sums low = m_points[first].sums;
    group_sums high = low;
    for (std::uint32_t i = first + 1; i < last; ++i)
        for (int g = 0; g < groups; ++g) {
            low[g] = std::min(low[g], m_points[i].sums[g]);
            high[g] = std::max(high[g], m_points[i].sums[g]);
        }
    m_nodes[at].low = low;
    m_nodes[at].high = high;
    m_nodes[at].first = first;
    m_nodes[at].last = last;
    int axis = 0;
    for (int g = 1; g < groups; ++g)
        if (high[g] - low[g] > high[axis] - low[axis])
            axis = g;
    if (last - first <= leaf_size || depth >= max_depth || high[axis] == low[axis])
        return;
    const std::uint32_t middle = first + (last - first) / 2;
    std::nth_element(m_points.begin() + first, m_points.begin() + middle, m_points.begin() + last,
                     [axis](const point& a, const point& b) { return a.sums[axis] < b.sums[axis]; });
    const auto left = static_cast<std::uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes.emplace_back();
    m_nodes[at].left = left;
    build(left, first, middle, depth + 1);
    build(left + 1, middle, last, depth + 1);
}

}  // namespace te
