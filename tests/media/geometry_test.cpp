// Tests of picture geometry: fits, centring, crop quads, edge dragging.
#include "media/geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Corners are compared by index, so the same rectangle listed from another starting corner, or in
// mirrored order, counts as different. The turn and mirror tests below depend on that.
void expect_near(const pix::quadd& a, const pix::quadd& b, double tolerance = 1e-9)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(a.p[i].x, b.p[i].x, tolerance);
        EXPECT_NEAR(a.p[i].y, b.p[i].y, tolerance);
    }
}

TEST(Geometry, ScaleToFit)
{
    // keep_small decides whether a picture that already fits is enlarged: 100 x 50 in a box of 300
    // becomes 300 x 150 without it and stays 100 x 50 with it. Shrinking 4000 x 3000 scales by
    // 300/4000 and gives 300 x 225. A side that would round to nothing stays 1: the width of 1 x
    // 10000 would be 0.03.
    const struct {
        const char* name;
        pix::sizei size;
        pix::sizei box;
        bool keep_small;
        pix::sizei expected;
    } cases[] = {
        {"landscape into square", {4000, 3000}, {300, 300}, false, {300, 225}},
        {"small enlarged", {100, 50}, {300, 300}, false, {300, 150}},
        {"small kept", {100, 50}, {300, 300}, true, {100, 50}},
        {"exact fit kept", {300, 200}, {300, 300}, true, {300, 200}},
        {"thin side stays one", {1, 10000}, {300, 300}, false, {1, 300}},
        {"very thin stays inside the box", {1, 1703956}, {64, 64}, false, {1, 64}},
        {"very wide stays inside the box", {1703956, 3}, {64, 64}, false, {64, 1}},
        {"portrait", {3000, 4000}, {256, 256}, false, {192, 256}},
        {"zero side gives one pixel", {0, 100}, {300, 300}, false, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pix::sizei::scale_to_fit(c.size, c.box, c.keep_small), c.expected);
    }
    EXPECT_EQ(pix::sizei::fit_in_square({4000, 3000}, 300, true), (pix::sizei{300, 225}));
}

TEST(Geometry, CenterFitTruncatesTheHalves)
{
    // A recti holds edges, not a size. At 301 wide the height is 150.5, expected as 151 rows from
    // 75 to 226, with 75 rows left above and below.
    EXPECT_EQ(pix::recti::center_fit({100, 50}, {0, 0, 301, 301}, false), (pix::recti{0, 75, 301, 226}));
    EXPECT_EQ(pix::recti::center_fit({100, 50}, {10, 20, 310, 320}, true), (pix::recti{110, 145, 210, 195}));
}

TEST(Geometry, QuadTransformsFollowTheEightOrientations)
{
    // The four corners differ, so finding a corner's value in the result tells which input corner
    // landed there.
    const pix::quadd q{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}};
    // The input corner that lands in each place, for orientations 1..7.
    const int expected[8][4] = {
        {0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0},
        {0, 3, 2, 1}, {3, 0, 1, 2}, {2, 1, 0, 3}, {1, 2, 3, 0},
    };
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(v);
        // Val counts from 0, one below the orientation numbers 1 to 8. For v = 5, the clockwise
        // quarter turn, the row 3, 0, 1, 2 says that the bottom left input corner lands at the top
        // left.
        const pix::quadd t = q.transform(static_cast<pix::orientation::Val>(v));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.p[i], q.p[expected[v][i]]);
    }
    // A value outside 0 to 7 leaves the quad as it was.
    EXPECT_EQ(q.transform(static_cast<pix::orientation::Val>(9)), q);
    // Four quarter turns, two mirrorings and transpose twice give the input.
    const pix::quadd odd{{{{1, 2}, {7, 3}, {6, 9}, {0, 8}}}};
    using namespace pix::orientation;
    // The quad has no symmetry that could hide a wrong corner order, and the comparison is exact,
    // so no rounding may creep in over repeated transforms.
    EXPECT_EQ(odd.transform(rotate_90_clockwise).transform(rotate_90_clockwise)
                  .transform(rotate_90_clockwise).transform(rotate_90_clockwise), odd);
    EXPECT_EQ(odd.transform(mirror_horizontal).transform(mirror_horizontal), odd);
    EXPECT_EQ(odd.transform(transpose).transform(transpose), odd);
    EXPECT_EQ(odd.transform(rotate_90_clockwise).transform(rotate_90_anticlockwise), odd);
}

// Orientations chain as turns and mirrors do: a quarter turn twice is a
// half turn, a turn and its opposite undo each other, a mirror undoes
// itself, and each is undone by its inverse.
TEST(Geometry, OrientationsCombineAndInvert)
{
    using pix::orientation::combined;
    using pix::orientation::inverse;
    // These functions take the numbers 1 to 8, not the zero-based Val. The first argument is
    // applied first: a half turn (3) and then a clockwise quarter (6) make three quarters, which
    // is 8.
    EXPECT_EQ(combined(6, 6), 3);
    EXPECT_EQ(combined(6, 8), 1);
    EXPECT_EQ(combined(3, 6), 8);
    EXPECT_EQ(combined(2, 2), 1);
    EXPECT_EQ(combined(1, 7), 7);
    EXPECT_EQ(combined(0, 6), 6) << "no orientation counts as 1";
    // Only 6 and 8 swap places, being opposite quarter turns; the other six undo themselves.
    const int inverses[8] = {1, 2, 3, 4, 5, 8, 7, 6};
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(inverse(o), inverses[o - 1]) << o;
        // Both orders are tried because combining is not symmetric: a mirror and then a quarter
        // turn is 7, but the quarter turn first and then the mirror gives 5.
        EXPECT_EQ(combined(o, inverse(o)), 1) << o;
        EXPECT_EQ(combined(inverse(o), o), 1) << o;
    }
    // A mirror then a quarter turn clockwise is the transverse one.
    EXPECT_EQ(combined(2, 6), 7);
}

TEST(Geometry, QuadSizeAndAngleSurviveATurn)
{
    const pix::quadd whole = pix::quadd::of_size(400, 300);
    EXPECT_EQ(whole.size().x, 400);
    EXPECT_EQ(whole.size().y, 300);
    EXPECT_EQ(whole.angle_degrees(), 0);
    // The size is measured along the quad's own sides, so it stays 400 x 300 after the turn,
    // although the upright box around it is then 300 x 400. Rotation by an angle goes through
    // floating point, hence the tolerance here and the exact checks above.
    const pix::quadd turned = whole.rotate_about({200, 150}, 90);
    EXPECT_NEAR(turned.size().x, 400, 1e-9);
    EXPECT_NEAR(turned.size().y, 300, 1e-9);
    EXPECT_NEAR(turned.angle_degrees(), 90, 1e-9);
    expect_near(whole.rotate(180).rotate(180), whole);
    // The shift comes after the scale and is not scaled itself: corner (400, 300) becomes (200,
    // 600) and then (201, 599).
    expect_near(whole.scale(0.5, 2).translate(1, -1), pix::quadd{{{{1, -1}, {201, -1}, {201, 599}, {1, 599}}}});
}

TEST(Geometry, EmptyQuads)
{
    EXPECT_TRUE(pix::quadd().is_empty());
    // One side of zero is enough to make a quad empty, whatever the other side is.
    EXPECT_TRUE(pix::quadd::of_size(10, 0).is_empty());
    EXPECT_FALSE(pix::quadd::of_size(10, 1).is_empty());
}

TEST(Geometry, ClipToBounds)
{
    const pix::rectd bounds{0, 0, 400, 300};
    const pix::quadd inside{{{{50, 40}, {350, 40}, {350, 260}, {50, 260}}}};
    // A quad wholly within the bounds comes back unchanged, not grown to fill them.
    expect_near(inside.clip_to_bounds(bounds), inside);
    // A picture turned by 10 degrees: the clip is a rectangle of the same
    // angle that lies inside the bounds.
    const pix::quadd tilted = pix::quadd::of_size(400, 300).rotate_about({200, 150}, 10);
    const pix::quadd clipped = tilted.clip_to_bounds(bounds);
    EXPECT_NEAR(clipped.angle_degrees(), 10, 1e-9);
    // The slack of 1e-9 lets a corner that lies on an edge miss it by rounding.
    for (const pix::pointd& p : clipped.p) {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 400 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 300 + 1e-9);
    }
    // The tilted picture sticks out of the bounds, so its clip must be narrower than 400. The
    // lower limit keeps a clip that shrinks far too much from passing merely because it lies
    // inside.
    EXPECT_LT(clipped.size().x, 400);
    EXPECT_GT(clipped.size().x, 300);
}

// The mirrored orientations (2, 4, 5, 7) keep their mirror through a clip:
// the clip of the whole mirrored picture is that picture, corner by
// corner, not the same rectangle turned.
TEST(Geometry, ClipToBoundsKeepsAMirror)
{
    const pix::rectd bounds{0, 0, 400, 300};
    // These are zero-based values, one below the orientations 2, 4, 5 and 7; the trace adds the
    // one back.
    for (const auto v : {pix::orientation::Val(1), pix::orientation::Val(3), pix::orientation::Val(4),
                         pix::orientation::Val(6)}) {
        SCOPED_TRACE(int(v) + 1);
        const pix::quadd mirrored = pix::quadd::of_size(400, 300).transform(v);
        EXPECT_TRUE(mirrored.is_mirrored());
        // For orientation 2 the quad starts at (400, 0) and runs to (0, 0). A clip that rebuilt
        // the rectangle from its angle and size alone would cover the same area with the corners
        // in another order, and fail here.
        expect_near(mirrored.clip_to_bounds(bounds), mirrored);
    }
    for (const auto v : {pix::orientation::Val(0), pix::orientation::Val(2), pix::orientation::Val(5),
                         pix::orientation::Val(7)})
        EXPECT_FALSE(pix::quadd::of_size(400, 300).transform(v).is_mirrored()) << int(v) + 1;
}

TEST(Geometry, NudgeInsideMovesNoFurtherThanTheRoom)
{
    // Nudging moves a quad without resizing it. The one 150 wide spans -60 to 90, so it can move
    // right by 10 before its right edge meets 100; it stops there although its left side still
    // sticks out.
    const pix::rectd bounds{0, 0, 100, 100};
    const struct {
        const char* name;
        pix::quadd q;
        pix::quadd expected;
    } cases[] = {
        {"sticks out left", pix::quadd::of_size(20, 20).translate(-5, 10), pix::quadd::of_size(20, 20).translate(0, 10)},
        {"sticks out bottom right", pix::quadd::of_size(20, 20).translate(90, 95), pix::quadd::of_size(20, 20).translate(80, 80)},
        {"wider than the bounds, room 10 on the right", pix::quadd::of_size(150, 20).translate(-60, 0),
         pix::quadd::of_size(150, 20).translate(-50, 0)},
        {"inside stays", pix::quadd::of_size(20, 20).translate(5, 5), pix::quadd::of_size(20, 20).translate(5, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_near(c.q.nudge_inside(bounds), c.expected);
    }
}

TEST(Geometry, DragEdges)
{
    // A rectd holds position and size, and the flags tell which edges follow the mouse. An edge
    // dragged past its opposite stops one pixel short: the right edge is at 110, so the left one
    // stops at 109. Rounding applies to edges: 10.4 and 20.6 become 10 and 21, a width of 11,
    // where rounding the width 10.2 would give 10. With no flag set, dx and dy have no effect.
    const struct {
        const char* name;
        pix::rectd start;
        bool l, t, r, b;
        int dx, dy;
        pix::rectd expected;
    } cases[] = {
        {"left past the right edge", {10, 10, 100, 50}, true, true, false, false, 200, 0, {109, 10, 1, 50}},
        {"right and bottom past the start", {10, 10, 100, 50}, false, false, true, true, -150, -30, {10, 10, 1, 20}},
        {"edges rounded, not the size", {10.4, 20, 10.2, 30}, false, false, false, false, 0, 0, {10, 20, 11, 30}},
        {"halves away from zero", {-0.5, 0.5, 2, 2}, false, false, false, false, 5, 5, {-1, 1, 3, 2}},
        {"bottom-right grows", {0, 0, 10, 10}, false, false, true, true, 5, 7, {0, 0, 15, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pix::rectd::drag_edges(c.start, c.l, c.t, c.r, c.b, c.dx, c.dy), c.expected);
    }
}

}  // namespace
