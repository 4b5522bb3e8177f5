// catalogue/kd_tree.h: the nearest of many points on the latitude-longitude
// plane, for finding the place nearest to a photo's coordinates.
//
// Invariants of a built tree:
//  1. A node is a leaf of at most 8 points, or an inner node with two
//     non-empty children. (Should a split by value ever leave one side
//     empty, which finite coordinates do not, the points stay one leaf.)
//  2. An inner node keeps the centre of its points' bounding box and the
//     radius of the circle around the box (half its diagonal); every point
//     below it lies inside that circle.
//  3. Below an inner node split on an axis, the left child holds points
//     whose value on that axis is at most the centre's, the right child
//     points whose value is at least the centre's.
// Distances are plain Euclidean distances in degrees: no wrap-around at the
// date line, no shrinking of longitude towards the poles. A built tree is
// read-only; searching it from several threads at once is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace te {

class kd_tree {
public:
    static constexpr std::size_t leaf_size = 8;

    struct point {
        float latitude;
        float longitude;
        std::uint32_t offset;  // the caller's reference to the point's record
    };

    // An empty tree.
    kd_tree();
    // A tree over `points` (reordered while building, then released).
    explicit kd_tree(std::vector<point> points);
    ~kd_tree();
    kd_tree(kd_tree&&) noexcept;
    kd_tree& operator=(kd_tree&&) noexcept;

    bool empty() const { return m_root == nullptr; }

    // The offset of the point nearest to (latitude, longitude). None for an
    // empty tree, for a query that is not a number, and when no point lies
    // closer than the radius of the whole tree's circle (a tree of at most
    // leaf_size points, or of points all on one spot, has no radius and
    // always answers).
    [[nodiscard]] std::optional<std::uint32_t> nearest(float latitude, float longitude) const;

private:
    class node_t;
    std::unique_ptr<node_t> m_root;
};

}  // namespace te
