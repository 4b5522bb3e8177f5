// catalogue/signature_index.h: many image signatures filed so that all those
// similar to a given one (te::signature_is_similar) are found without
// comparing it with every one.
//
// Similar signatures lie within Euclidean distance sqrt(2221) of each other
// in the 64-dimensional space of their bytes. The index projects every
// signature onto a few directions along which signatures spread most (found
// from a sample of them); a projection onto orthonormal directions never
// lengthens a distance, so signatures whose projections lie further apart
// than that distance cannot be similar. A k-d tree over the projections,
// leaves of a few signatures stored side by side, leaves out whole regions
// at once; the rule itself decides for what is left. Exactly the
// signatures that a comparison with every one finds similar are found.
//
// The cost of a search grows slowly with the number filed (the tree's
// depth), memory linearly (about 100 bytes a signature). Built once, then
// read only: searching from several threads at once is safe.
#pragma once

#include "catalogue/image_signature.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace te {

// A hash of a signature's 64 bytes, for hash maps keyed by signatures.
struct image_signature_hash {
    std::size_t operator()(const image_signature& s) const;
};

class signature_index {
public:
    // Files copies of `signatures`; the i-th is found as `i`. Equal and
    // empty signatures are filed like any other. Throws std::bad_alloc.
    explicit signature_index(const std::vector<const image_signature*>& signatures);

    // Appends to `found` the index of each filed signature similar to
    // `asked` (once each, in no particular order).
    void find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const;

    // True when some filed signature is similar to `asked`.
    [[nodiscard]] bool has_similar(const image_signature& asked) const;

    [[nodiscard]] std::size_t size() const { return m_points.size(); }

private:
    static constexpr int dims = 8;         // directions projected onto
    static constexpr std::size_t leaf_size = 16;
    using coords = std::array<float, dims>;

    // A node of the tree, in depth-first order: a node's first child
    // follows it; `far` is the index of the second. A leaf (dim < 0) holds
    // the points [first, last).
    struct node {
        float split = 0;        // first child's points <= split <= the second's
        std::int32_t dim = -1;  // the projection split on; -1 for a leaf
        std::uint32_t first = 0, last = 0;
        std::uint32_t far = 0;
    };

    // Sets the axes from a sample of `signatures`, and m_reach.
    void choose_axes(const std::vector<const image_signature*>& signatures);
    [[nodiscard]] coords project(const image_signature& s) const;
    // Files points [first, last) of m_order under a new node; returns its
    // index.
    std::uint32_t build(std::uint32_t first, std::uint32_t last, std::vector<std::uint32_t>& order,
                        const std::vector<coords>& projected);
    // Calls found(k) for each point k similar to `asked`; stops when found
    // returns true.
    template <class Found>
    void search(const image_signature& asked, Found found) const;

    // The axes, orthonormal (or zero), by byte: m_by_byte[j][k] is the
    // j-th component of axis k.
    std::array<coords, 64> m_by_byte{};
    // Projected squared distances above this prove "not similar": 2221
    // times a bound on how much the axes (orthonormal up to rounding) can
    // lengthen a distance, with room for float rounding.
    float m_reach = 0;
    std::vector<image_signature> m_points;  // in leaf order
    std::vector<coords> m_projected;        // of each point
    std::vector<std::uint32_t> m_filed;     // the filed index of each point
    std::vector<node> m_nodes;
};

}  // namespace te
