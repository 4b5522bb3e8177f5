// catalogue/kd_tree.cpp: building and searching the tree of place points.
#include "catalogue/kd_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace te {

class kd_tree::node_t {
public:
    virtual ~node_t() = default;

    // A leaf of `points`.
    explicit node_t(std::span<const point> points) : m_points(points.begin(), points.end()) {}
    // An inner node.
    node_t(float centre_latitude, float centre_longitude, float radius, bool split_latitude,
           std::unique_ptr<node_t> left, std::unique_ptr<node_t> right)
        : m_centre{centre_latitude, centre_longitude, 0}, m_radius(radius), m_split_latitude(split_latitude),
          m_left(std::move(left)), m_right(std::move(right))
    {
    }

    static std::unique_ptr<node_t> build(std::span<point> points);

    float radius() const { return m_radius; }
    bool is_leaf() const { return m_left == nullptr; }

    struct search {
        point query;
        float best_distance;
        float best_squared;
        std::optional<std::uint32_t> best;
    };
    void visit(search& s) const;

private:
    std::vector<point> m_points;  // a leaf's points; empty in an inner node
    point m_centre{};             // offset unused
    float m_radius = 0;           // degrees
    bool m_split_latitude = false;
    std::unique_ptr<node_t> m_left;
    std::unique_ptr<node_t> m_right;
};

namespace {

float axis_value(const kd_tree::point& p, bool latitude)
{
    return latitude ? p.latitude : p.longitude;
}

// Hoare partition of `points` around `centre` on one axis: the index of
// the first point of the right part. Before it every value is at most the
// centre, from it on at least the centre. Points equal to the centre are
// swapped like the others, so that many equal points still halve.
std::size_t partition(std::span<kd_tree::point> points, bool latitude, float centre)
{
    std::size_t i = 0;
    std::size_t j = points.size();  // one past the right cursor
    for (;;) {
        while (i < j && axis_value(points[i], latitude) < centre)
            ++i;
        while (j > i && axis_value(points[j - 1], latitude) > centre)
            --j;
        if (i >= j)
            return i;
        std::swap(points[i], points[j - 1]);
        ++i;
        --j;
    }
}

}  // namespace

std::unique_ptr<kd_tree::node_t> kd_tree::node_t::build(std::span<point> points)
{
    if (points.size() <= leaf_size)
        return std::make_unique<node_t>(points);
    float min_lat = points[0].latitude, max_lat = min_lat;
    float min_lon = points[0].longitude, max_lon = min_lon;
    for (const point& p : points) {
        min_lat = std::min(min_lat, p.latitude);
        max_lat = std::max(max_lat, p.latitude);
        min_lon = std::min(min_lon, p.longitude);
        max_lon = std::max(max_lon, p.longitude);
    }
    const float extent_lat = max_lat - min_lat;
    const float extent_lon = max_lon - min_lon;
    const float centre_lat = (min_lat + max_lat) * 0.5f;
    const float centre_lon = (min_lon + max_lon) * 0.5f;
    const float radius = std::sqrt(extent_lat * extent_lat + extent_lon * extent_lon) * 0.5f;
    const bool split_latitude = extent_lat > extent_lon;
    const std::size_t split = partition(points, split_latitude, split_latitude ? centre_lat : centre_lon);
    if (split == 0 || split == points.size())
        return std::make_unique<node_t>(points);  // no split by value exists: one large leaf
    auto left = build(points.first(split));
    auto right = build(points.subspan(split));
    return std::make_unique<node_t>(centre_lat, centre_lon, radius, split_latitude, std::move(left),
                                    std::move(right));
}

void kd_tree::node_t::visit(search& s) const
{
    if (is_leaf()) {
        for (const point& p : m_points) {
            const float d_lat = p.latitude - s.query.latitude;
            const float d_lon = p.longitude - s.query.longitude;
            const float squared = d_lat * d_lat + d_lon * d_lon;
            if (s.best_squared > squared) {
                s.best = p.offset;
                s.best_squared = squared;
                s.best_distance = std::sqrt(squared);
            }
        }
        return;
    }
    const float d_lat = m_centre.latitude - s.query.latitude;
    const float d_lon = m_centre.longitude - s.query.longitude;
    const float reach = m_radius + s.best_distance;
    if (d_lat * d_lat + d_lon * d_lon >= reach * reach)
        return;
    const float b = m_split_latitude ? d_lat : d_lon;
    if (b >= 0) {
        m_left->visit(s);
        if (b < s.best_distance)
            m_right->visit(s);
    } else {
        m_right->visit(s);
        if (s.best_distance > -b)
            m_left->visit(s);
    }
}

kd_tree::kd_tree(std::vector<point> points)
{
    if (!points.empty())
        m_root = node_t::build(points);
}

kd_tree::kd_tree() = default;
kd_tree::~kd_tree() = default;
kd_tree::kd_tree(kd_tree&&) noexcept = default;
kd_tree& kd_tree::operator=(kd_tree&&) noexcept = default;

std::optional<std::uint32_t> kd_tree::nearest(float latitude, float longitude) const
{
    if (!m_root)
        return std::nullopt;
    // A root without extent (a leaf, or points all on one spot) has no
    // radius to bound the search.
    const float start = m_root->radius() > 0 ? m_root->radius() : std::numeric_limits<float>::infinity();
    node_t::search s{{latitude, longitude, 0}, start, start * start, std::nullopt};
    m_root->visit(s);
    return s.best;
}

}  // namespace te
