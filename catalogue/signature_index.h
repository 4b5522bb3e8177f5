// catalogue/signature_index.h: many image signatures filed so that all those
// similar to a given one (te::signature_is_similar), and all similar pairs
// among them, are found without comparing every pair; and so that one equal
// to a given one is found by hash.
//
// For similar signatures the 64 byte gaps d_i have squared sum at most 2221.
// Three consequences, each a necessary condition, are tested from cheapest
// to dearest before the rule itself:
//  1. The byte sums differ by at most te::max_similar_sum_gap (376), since
//     |sum d_i| <= sum |d_i| and (2) bounds that.
//  2. The sum of the 64 absolute gaps is at most 376 (the argument for the
//     byte-sum bound in image_signature.h bounds sum |d_i| itself).
//  3. The sum of the absolute gaps of the first 32 bytes is at most 266: by
//     Cauchy-Schwarz (sum of 32 |d_i|)^2 <= 32 x (sum of their d_i^2)
//     <= 32 x 2221 = 71072 < 267^2.
// The signatures are kept sorted by byte sum, so (1) leaves one run of them
// to scan per search; (3) then costs two SSE2 sum-of-absolute-differences
// instructions a signature (a plain loop where SSE2 is missing) and rejects
// nearly all of the run, (2) and the rule see the rest. Exactly the signatures that a comparison with every one
// finds similar are found.
//
// Built once, then read only: searching from several threads at once is
// safe.
#pragma once

#include "media/image_signature.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace te {

class signature_index {
public:
    using pair = std::pair<std::uint32_t, std::uint32_t>;

    // Files copies of `signatures`; the i-th is found as `i`. Empty
    // signatures are filed like any other.
    explicit signature_index(const std::vector<const image_signature*>& signatures);

    // Appends to `found` the index of each filed signature similar to
    // `asked` (once each, in no particular order).
    void find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const;

    // The index of a filed signature equal to `asked` (the lowest such),
    // or nothing when none is.
    [[nodiscard]] std::optional<std::uint32_t> find_equal(const image_signature& asked) const;

    // Every pair {i, j}, i < j, of filed signatures that are similar, in
    // ascending order; each pair is compared once. Runs on up to `threads`
    // threads, the calling one among them (0 counts as 1); the answer does
    // not depend on how many. When no helper thread can be started the
    // calling thread does all. Throws what the search threw (std::bad_alloc).
    [[nodiscard]] std::vector<pair> similar_pairs(unsigned threads) const;

private:
    // Bound (3): the first `half` bytes' absolute gaps sum to at most this.
    static constexpr int half = 32;
    static constexpr int max_half_gap = 266;
    static_assert(max_half_gap * max_half_gap <= half * (signature_similarity_threshold - 1)
                  && (max_half_gap + 1) * (max_half_gap + 1) > half * (signature_similarity_threshold - 1));

    // The positions k in [first, last) of m_points similar to `asked`, in
    // ascending order, each passed to `found(k)`.
    template <class Found>
    void scan(const image_signature& asked, std::size_t first, std::size_t last, Found found) const;
    // The similar pairs of points i in [first, last) and j > i, appended to
    // `out` as filed indexes (the smaller first).
    void pairs_from(std::size_t first, std::size_t last, std::vector<pair>& out) const;

    // A hash of the 64 bytes.
    static std::size_t hash_of(const image_signature& s);
    // Fills m_equal from m_points.
    void file_for_equal();

    static constexpr std::uint32_t no_point = 0xffffffff;

    // Ordered by byte sum, then filed index.
    std::vector<image_signature> m_points;
    std::vector<int> m_sums;                // the byte sum of each point
    std::vector<std::uint32_t> m_filed;     // the filed index of each point
    // Open addressing by hash_of (a power of two of slots, at most half
    // used): the position of the first point of each distinct signature,
    // or no_point.
    std::vector<std::uint32_t> m_equal;
};

}  // namespace te
