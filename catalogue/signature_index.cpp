// catalogue/signature_index.cpp: the sorted run of signatures, the scan that
// applies the bounds four signatures at a time, and the pair search split
// over threads.
#include "catalogue/signature_index.h"

#include "foundation/run_on_threads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace te {

namespace {

// The points whose pairs one task of similar_pairs finds: small enough that
// the tasks share out unevenly sized runs well, large enough that taking one
// costs nothing.
constexpr std::size_t points_per_task = 256;

// The sum of the absolute gaps of the `count` byte pairs (a multiple of 16).
inline int byte_gap(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
#if defined(__SSE2__)
    __m128i total = _mm_setzero_si128();
    for (std::size_t at = 0; at < count; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        total = _mm_add_epi64(total, _mm_sad_epu8(x, y));
    }
    return _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_srli_si128(total, 8));
#else
    int total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += std::abs(int(a[i]) - int(b[i]));
    return total;
#endif
}

// Bit k set when the first 32 bytes of `points[k]` (k < 4) lie within
// `bound` absolute gaps of those of `asked`.
inline unsigned four_within(const image_signature& asked, const image_signature* points, int bound)
{
#if defined(__SSE2__)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(asked.bytes.data()));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(asked.bytes.data() + 16));
    const auto gap = [&](const image_signature& p) {
        const auto* bytes = reinterpret_cast<const __m128i*>(p.bytes.data());
        return _mm_add_epi32(_mm_sad_epu8(low, _mm_loadu_si128(bytes)),
                             _mm_sad_epu8(high, _mm_loadu_si128(bytes + 1)));
    };
    // Each gap is two partial sums, in 32-bit lanes 0 and 2; add them, then
    // pack the four totals (at most 8160) into 16-bit lanes 0, 2, 4, 6.
    const __m128i g0 = gap(points[0]);
    const __m128i g1 = gap(points[1]);
    const __m128i g2 = gap(points[2]);
    const __m128i g3 = gap(points[3]);
    const __m128i g01 = _mm_add_epi32(_mm_unpacklo_epi64(g0, g1), _mm_unpackhi_epi64(g0, g1));
    const __m128i g23 = _mm_add_epi32(_mm_unpacklo_epi64(g2, g3), _mm_unpackhi_epi64(g2, g3));
    const __m128i beyond = _mm_cmpgt_epi16(_mm_packs_epi32(g01, g23), _mm_set1_epi16(static_cast<short>(bound)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(beyond));
    unsigned within = 0;
    for (unsigned k = 0; k < 4; ++k)
        if ((mask & (1u << (4 * k))) == 0)
            within |= 1u << k;
    return within;
#else
    unsigned within = 0;
    for (unsigned k = 0; k < 4; ++k)
        if (byte_gap(asked.bytes.data(), points[k].bytes.data(), 32) <= bound)
            within |= 1u << k;
    return within;
#endif
}

// Bounds (2) and the rule, for a point that passed bound (3).
inline bool confirmed(const image_signature& asked, const image_signature& point)
{
    return byte_gap(asked.bytes.data(), point.bytes.data(), 64) <= max_similar_sum_gap
           && signature_is_similar(asked, point);
}

}  // namespace

signature_index::signature_index(const std::vector<const image_signature*>& signatures)
{
    std::vector<int> sums(signatures.size());
    for (std::size_t i = 0; i < signatures.size(); ++i)
        sums[i] = signatures[i]->byte_sum();
    m_filed.resize(signatures.size());
    std::iota(m_filed.begin(), m_filed.end(), 0u);
    std::sort(m_filed.begin(), m_filed.end(), [&sums](std::uint32_t a, std::uint32_t b) {
        return sums[a] < sums[b] || (sums[a] == sums[b] && a < b);
    });
    m_points.reserve(signatures.size());
    m_sums.reserve(signatures.size());
    for (const std::uint32_t i : m_filed) {
        m_points.push_back(*signatures[i]);
        m_sums.push_back(sums[i]);
    }
    file_for_equal();
}

std::size_t signature_index::hash_of(const image_signature& s)
{
    std::uint64_t hash = 0;
    for (std::size_t at = 0; at < s.bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.bytes.data() + at, 8);
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
        hash ^= hash >> 29;
    }
    return static_cast<std::size_t>(hash);
}

void signature_index::file_for_equal()
{
    std::size_t size = 16;
    while (size < 2 * m_points.size())
        size *= 2;
    m_equal.assign(size, no_point);
    // Equal signatures have equal sums, and points of equal sums are in
    // filed order: of equal ones, the one of the lowest filed index is met
    // first and kept.
    for (std::uint32_t k = 0; k < m_points.size(); ++k)
        for (std::size_t slot = hash_of(m_points[k]) & (size - 1);; slot = (slot + 1) & (size - 1)) {
            if (m_equal[slot] == no_point) {
                m_equal[slot] = k;
                break;
            }
            if (m_points[m_equal[slot]] == m_points[k])
                break;
        }
}

template <class Found>
void signature_index::scan(const image_signature& asked, std::size_t first, std::size_t last, Found found) const
{
    static_assert(half == 32, "four_within reads 32 bytes");
    std::size_t k = first;
    for (; k + 4 <= last; k += 4) {
        const unsigned within = four_within(asked, &m_points[k], max_half_gap);
        for (unsigned at = 0; within >> at; ++at)
            if ((within >> at & 1u) != 0 && confirmed(asked, m_points[k + at]))
                found(k + at);
    }
    for (; k < last; ++k)
        if (byte_gap(asked.bytes.data(), m_points[k].bytes.data(), half) <= max_half_gap
            && confirmed(asked, m_points[k]))
            found(k);
}

void signature_index::find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const
{
    const int sum = asked.byte_sum();
    const auto first = std::lower_bound(m_sums.begin(), m_sums.end(), sum - max_similar_sum_gap);
    const auto last = std::upper_bound(first, m_sums.end(), sum + max_similar_sum_gap);
    scan(asked, static_cast<std::size_t>(first - m_sums.begin()), static_cast<std::size_t>(last - m_sums.begin()),
         [&](std::size_t k) { found.push_back(m_filed[k]); });
}

std::optional<std::uint32_t> signature_index::find_equal(const image_signature& asked) const
{
    const std::size_t mask = m_equal.size() - 1;
    for (std::size_t slot = hash_of(asked) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t k = m_equal[slot];
        if (k == no_point)
            return std::nullopt;
        if (m_points[k] == asked)
            return m_filed[k];
    }
}

void signature_index::pairs_from(std::size_t first, std::size_t last, std::vector<pair>& out) const
{
    auto end = m_sums.begin() + static_cast<std::ptrdiff_t>(first);
    for (std::size_t i = first; i < last; ++i) {
        end = std::upper_bound(end, m_sums.end(), m_sums[i] + max_similar_sum_gap);
        const std::uint32_t a = m_filed[i];
        scan(m_points[i], i + 1, static_cast<std::size_t>(end - m_sums.begin()), [&](std::size_t k) {
            const std::uint32_t b = m_filed[k];
            out.emplace_back(std::min(a, b), std::max(a, b));
        });
    }
}

std::vector<signature_index::pair> signature_index::similar_pairs(unsigned threads) const
{
    const std::size_t tasks = (m_points.size() + points_per_task - 1) / points_per_task;
    std::vector<std::vector<pair>> found(tasks);
    std::atomic<std::size_t> next{0};
    const std::size_t workers = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(tasks, 1));
    run_on_threads(workers, [&](std::size_t) {
        for (std::size_t task; (task = next.fetch_add(1, std::memory_order_relaxed)) < tasks;)
            pairs_from(task * points_per_task, std::min(m_points.size(), (task + 1) * points_per_task), found[task]);
    });
    std::vector<pair> pairs;
    for (const std::vector<pair>& part : found)
        pairs.insert(pairs.end(), part.begin(), part.end());
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace te
