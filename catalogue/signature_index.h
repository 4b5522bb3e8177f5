// catalogue/signature_index.h: many image signatures filed so that all those
// similar to a given one (te::signature_is_similar) are found without
// comparing it with every one of them.
//
// Each signature is summed in 16 groups of 4 bytes. For similar signatures
// the squared byte gaps add up to at most 2221, so by Cauchy-Schwarz within
// each group the squared gaps of the 16 group sums add up to at most 4 x
// 2221: a similar signature lies in that ball around the asked one in the
// space of group sums. The group sums are turned by the 16-point
// Walsh-Hadamard transform, which multiplies every distance by 4 (the ball
// becomes one of squared radius 16 x 4 x 2221) but puts what all bytes
// share (a picture's contrast: the one direction along which signatures
// spread most) on one axis alone. The turned sums are filed in a k-d tree
// whose nodes keep the bounding box of their points; a search skips every
// node whose box lies outside the ball, tests the sum of the absolute byte
// gaps of each point left (at most te::max_similar_sum_gap for similar
// signatures, by the same argument as the byte-sum bound), and compares the
// squared gaps of those that pass. Exactly the signatures
// that a comparison with every one finds similar are found.
//
// Built once, then read only: searching from several threads at once is
// safe.
#pragma once

#include "catalogue/image_signature.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace te {

class signature_index {
public:
    // Files `signatures`, which must outlive the index; the i-th is found
    // as `i`. Empty signatures are filed like any other.
    explicit signature_index(const std::vector<const image_signature*>& signatures);

    // Appends to `found` the index of each filed signature similar to
    // `asked` (once each, in no particular order).
    void find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const;

private:
    static constexpr int groups = 16;
    // The bound on the squared gaps of the turned group sums (4 bytes a
    // group, 16 for the transform).
    static constexpr int max_group_gap = 16 * 4 * (signature_similarity_threshold - 1);
    // A gap this large on one axis alone is beyond the bound (its square
    // is); gaps are cut to it before squaring, so that sums of squares
    // stay within 32 bits.
    static constexpr int gap_cut = 378;
    static_assert(gap_cut * gap_cut > max_group_gap);
    static constexpr std::size_t leaf_size = 32;

    using group_sums = std::array<std::int16_t, groups>;
    using byte_array = std::array<std::uint8_t, 64>;
    struct point {
        byte_array bytes;         // a copy of the signature, next to its sums
        group_sums sums;
        std::uint32_t signature;  // index into m_signatures
    };
    struct node {
        group_sums low;            // the box of the node's points
        group_sums high;
        std::uint32_t first;       // the points [first, last) of m_points
        std::uint32_t last;
        std::uint32_t left = 0;    // 0: a leaf; else the left child, the right one after it
    };

    // The turned group sums of `s` (each within +-16320).
    static group_sums sums_of(const image_signature& s);
    // Files the points [first, last) under the node `at`, splitting it at
    // depth `depth` (which bounds the search stack).
    void build(std::size_t at, std::uint32_t first, std::uint32_t last, int depth);

    std::vector<const image_signature*> m_signatures;
    std::vector<point> m_points;
    std::vector<node> m_nodes;  // the root first
};

}  // namespace te
