// The kd-tree of place points against a plain scan of the same points,
// over spreads that stress the split: uniform, clustered, on a grid with
// many equal values, on one line, and all on one spot.
#include "catalogue/kd_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using point = te::kd_tree::point;

float squared_distance(const point& p, float latitude, float longitude)
{
    const float d_lat = p.latitude - latitude;
    const float d_lon = p.longitude - longitude;
    return d_lat * d_lat + d_lon * d_lon;
}

float nearest_by_scan(const std::vector<point>& points, float latitude, float longitude)
{
    float best = std::numeric_limits<float>::infinity();
    for (const point& p : points)
        best = std::min(best, squared_distance(p, latitude, longitude));
    return best;
}

struct spread_case {
    const char* name;
    std::function<point(std::mt19937&, std::uint32_t)> make;
};

std::uniform_real_distribution<float> unit(0.0f, 1.0f);

const spread_case spread_cases[] = {
    {"Uniform", [](std::mt19937& r, std::uint32_t i) { return point{unit(r) * 180 - 90, unit(r) * 360 - 180, i}; }},
    {"Clustered",
     [](std::mt19937& r, std::uint32_t i) {
         const float centre = (i % 3) * 40.0f - 40;
         return point{centre + unit(r), centre * 2 + unit(r) * 0.5f, i};
     }},
    {"GridWithRepeats",
     [](std::mt19937& r, std::uint32_t i) {
         return point{float(r() % 7) - 3, float(r() % 5) * 2, i};
     }},
    {"OneLatitude", [](std::mt19937& r, std::uint32_t i) { return point{45, unit(r) * 10, i}; }},
};

class KdTree : public testing::TestWithParam<spread_case> {};

TEST_P(KdTree, FindsWhatAScanFinds)
{
    std::mt19937 random(1234);
    for (const std::uint32_t count : {9u, 100u, 3000u}) {
        SCOPED_TRACE(count);
        std::vector<point> points;
        for (std::uint32_t i = 0; i < count; ++i)
            points.push_back(GetParam().make(random, i));
        const te::kd_tree tree(points);
        for (int q = 0; q < 300; ++q) {
            // Queries near the points: a point of the table moved a little.
            const point& near = points[random() % count];
            const float latitude = near.latitude + (unit(random) - 0.5f) * 4;
            const float longitude = near.longitude + (unit(random) - 0.5f) * 4;
            const std::optional<std::uint32_t> found = tree.nearest(latitude, longitude);
            ASSERT_TRUE(found.has_value()) << latitude << ", " << longitude;
            EXPECT_EQ(squared_distance(points[*found], latitude, longitude),
                      nearest_by_scan(points, latitude, longitude))
                << latitude << ", " << longitude;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spreads, KdTree, testing::ValuesIn(spread_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KdTreeEdges, EmptyTreeAndQueriesThatAreNoNumbers)
{
    EXPECT_FALSE(te::kd_tree().nearest(0, 0));
    EXPECT_FALSE(te::kd_tree(std::vector<point>()).nearest(0, 0));
    const te::kd_tree small(std::vector<point>{{1, 2, 7}});
    EXPECT_EQ(small.nearest(-90, 180), 7u);  // one leaf: no radius limits it
    EXPECT_FALSE(small.nearest(std::nanf(""), 0));
}

TEST(KdTreeEdges, ManyPointsOnOneSpotStillSplit)
{
    // Ten thousand equal points: a split by value cannot separate them, so
    // they must halve by count or the build would never end.
    const std::vector<point> points(10000, point{10, 20, 5});
    const te::kd_tree tree(points);
    EXPECT_EQ(tree.nearest(10, 20), 5u);
}

TEST(KdTreeEdges, PointBeyondTheWholeTreesCircleFindsNothing)
{
    std::vector<point> points;
    for (std::uint32_t i = 0; i < 20; ++i)
        points.push_back({float(i % 5), float(i / 5), i});  // a 5 x 4 degree block
    const te::kd_tree tree(points);
    EXPECT_EQ(tree.nearest(4.2f, 3.1f), 19u);
    EXPECT_FALSE(tree.nearest(60, 60));  // ~80 degrees away, the circle's radius is 2.5
}

}  // namespace
