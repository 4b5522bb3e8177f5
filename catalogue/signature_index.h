// catalogue/signature_index.h: many image signatures filed so that all those
// similar to a given one (te::signature_is_similar) are found without
// comparing it with every one.
//
// Similar signatures lie within Euclidean distance sqrt(2221) of each other
// in the 64-dimensional space of their bytes. The index projects every
// signature onto a few directions along which signatures spread most (found
// from a sample of them); a projection onto orthonormal directions never
// lengthens a distance, so signatures whose projections lie further apart
// than that distance cannot be similar. A k-d tree over the projections
// keeps, per node, the box its points' projections fill; a search leaves
// out every node whose box lies too far, and reads what is left in leaves
// of a few signatures stored side by side; the rule itself decides for the
// few whose projections lie near. Exactly the signatures that a comparison
// with every one finds similar are found.
//
// The cost of a search grows slowly with the number filed (the tree's
// depth), memory linearly (about 60 bytes a signature). Searches for
// signatures that lie near each other read the same nodes: asking in the
// order of `order()` keeps them in the cache. Built once (projections and
// subtrees on every core), then read only: searching from several threads
// at once is safe.
#pragma once

#include "media/image_signature.h"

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
    // Files `signatures`, which must stay in place while the index lives;
    // the i-th is found as `i`. Equal and empty signatures are filed like
    // any other. Throws std::bad_alloc.
    explicit signature_index(const std::vector<const image_signature*>& signatures);

    // Appends to `found` the index of each filed signature similar to
    // `asked` (once each, in no particular order).
    void find_similar(const image_signature& asked, std::vector<std::uint32_t>& found) const;

    // True when some filed signature is similar to `asked`.
    [[nodiscard]] bool has_similar(const image_signature& asked) const;

    [[nodiscard]] std::size_t size() const { return m_points.size(); }

    // The filed indices, each once, in the order the tree keeps them:
    // signatures that lie near each other lie near in it.
    [[nodiscard]] std::vector<std::uint32_t> order() const;

private:
    static constexpr int dims = 8;  // directions projected onto
    static constexpr std::size_t leaf_size = 12;
    using coords = std::array<float, dims>;

    // A node of the tree (the root first): `near` and `far` are the
    // indices of its children, both 0 for a leaf, which holds the points
    // [first, last). `low` and `high` bound the projections of the node's
    // points.
    struct node {
        coords low{};
        coords high{};
        std::uint32_t first = 0, last = 0;
        std::uint32_t near = 0, far = 0;
    };
    // A subtree still to build, below node `at`, over points [first, last).
    struct subtree {
        std::uint32_t at, first, last;
    };
    // A signature's projection and its filed index.
    struct projected_point {
        coords at;
        std::uint32_t filed;
    };

    // Sets the axes from a sample of `signatures`, and m_reach.
    void choose_axes(const std::vector<const image_signature*>& signatures);
    [[nodiscard]] coords project(const image_signature& s) const;
    // Builds the tree over m_points: the top levels on this thread, the
    // subtrees below them on every core, then put together.
    void build_tree();
    // Files m_points [first, last) under a new node of `nodes`, the top
    // `levels` levels of the tree below it only, leaving a node and a
    // subtree in `below` where they stop; returns the node's index.
    std::uint32_t build_top(std::uint32_t first, std::uint32_t last, int levels, std::vector<subtree>& below);
    // Files m_points [first, last) under a new node of `nodes`, putting
    // them in the tree's order; returns the node's index. Threads may
    // build subtrees over distinct points at once.
    std::uint32_t build(std::uint32_t first, std::uint32_t last, std::vector<node>& nodes);
    // Sets the box of `n` over its points; when they are more than a leaf
    // holds and spread, orders them around their median along the axis of
    // widest spread and returns the median's place, else n.first.
    std::uint32_t bound_and_split(node& n);
    // Calls found(i) for each filed index i similar to `asked`; stops when
    // found returns true.
    template <class Found>
    void search(const image_signature& asked, Found found) const;

    // The axes, orthonormal (or zero), by byte: m_by_byte[j][k] is the
    // j-th component of axis k.
    std::array<coords, 64> m_by_byte{};
    // Projected squared distances above this prove "not similar": 2221
    // times a bound on how much the axes (orthonormal up to rounding) can
    // lengthen a distance, with room for float rounding.
    float m_reach = 0;
    std::vector<const image_signature*> m_signatures;  // by filed index
    std::vector<projected_point> m_points;             // in leaf order
    std::vector<node> m_nodes;
};

}  // namespace te
