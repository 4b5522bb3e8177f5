// tests/render/uncovered_parts_test.cpp: a rectangle less a set of
// rectangles, checked point by point.
#include "render/uncovered_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool holds(const pix::recti& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Every point of `area` lies in exactly one part when no cover holds it and
// in none when one does; no part reaches outside `area`.
testing::AssertionResult parts_are_exact(const pix::recti& area, const std::vector<pix::recti>& covers,
                                         const std::vector<pix::recti>& parts)
{
    for (const pix::recti& p : parts)
        if (p.left < area.left || p.top < area.top || p.right > area.right || p.bottom > area.bottom ||
            p.left >= p.right || p.top >= p.bottom)
            return testing::AssertionFailure() << "a part is empty or outside the area";
    for (int y = area.top - 2; y < area.bottom + 2; ++y)
        for (int x = area.left - 2; x < area.right + 2; ++x) {
            int in_parts = 0;
            for (const pix::recti& p : parts)
                in_parts += holds(p, x, y) ? 1 : 0;
            bool covered = false;
            for (const pix::recti& c : covers)
                covered = covered || holds(c, x, y);
            const int wanted = holds(area, x, y) && !covered ? 1 : 0;
            if (in_parts != wanted)
                return testing::AssertionFailure() << "point (" << x << ", " << y << ") is in " << in_parts
                                                   << " parts, wanted " << wanted;
        }
    return testing::AssertionSuccess();
}

TEST(UncoveredParts, EveryUncoveredPointInExactlyOnePart)
{
    struct parts_case {
        std::string name;
        pix::recti area;
        std::vector<pix::recti> covers;
        std::size_t parts;  // how many rectangles: the joins downwards keep it small
    };
    const std::vector<parts_case> cases{
        {"nothing covers it", {0, 0, 40, 30}, {}, 1},
        {"a hole in the middle", {0, 0, 40, 30}, {{10, 10, 20, 20}}, 4},
        {"covered whole and beyond", {5, 5, 40, 30}, {{0, 0, 50, 50}}, 0},
        {"covers outside or empty", {0, 0, 40, 30}, {{50, 0, 60, 10}, {10, 10, 10, 20}, {0, -9, 40, 0}}, 1},
        {"overlapping covers", {0, 0, 40, 30}, {{5, 5, 20, 20}, {15, 10, 30, 25}}, 6},
        {"a cover over an edge", {0, 0, 40, 30}, {{-5, -5, 10, 40}}, 1},
        // Two rows of three cells with gaps, as the grid lays pictures out:
        // the gaps between cells of a row are one part each.
        {"a grid of cells",
         {0, 0, 70, 50},
         {{2, 4, 22, 22}, {24, 4, 44, 22}, {46, 4, 66, 22}, {2, 26, 22, 44}, {24, 26, 44, 44}, {46, 26, 66, 44}},
         11},
        {"cells of different heights", {0, 0, 50, 30}, {{2, 2, 20, 28}, {22, 5, 48, 20}}, 7},
    };
    for (const parts_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<pix::recti> parts = render::uncovered_parts(c.area, c.covers);
        EXPECT_TRUE(parts_are_exact(c.area, c.covers, parts));
        EXPECT_EQ(parts.size(), c.parts);
    }
    EXPECT_TRUE(render::uncovered_parts({10, 10, 10, 20}, {}).empty()) << "an empty area";
}

}  // namespace
