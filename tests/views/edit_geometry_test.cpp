// tests/views/edit_geometry_test.cpp: the photo editor's view transform and
// crop marks (a turned crop drawn upright with its own width and height),
// handle hits, drags mapped back into the picture (a corner stops one
// pixel short, a moved selection keeps its size), straightening that keeps
// quarter turns, and the grid's lines.
#include "views/edit_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double tolerance = 1e-6;

void expect_near(pix::pointd a, pix::pointd b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

TEST(EditViewTransform, WholePictureFillsTheViewLessTheMargin)
{
    const pix::quadd crop = pix::quadd::of_size(400, 200);
    const te::matrixd m = te::crop_view_transform(crop, {1032, 632});
    // Scale min((1032 - 32) / 400, (632 - 32) / 200) = 2.5, centred.
    expect_near(m.map({0, 0}), {16, 66}, "top-left");
    expect_near(m.map({400, 200}), {1016, 566}, "bottom-right");
    const te::crop_marks marks = te::crop_marks_of(crop, {400, 200}, m);
    EXPECT_EQ(marks.selection, (pix::recti{16, 66, 1016, 566}));
    EXPECT_EQ(marks.handles[0], (pix::recti{0, 50, 24, 74}));
    EXPECT_EQ(marks.handles[3], (pix::recti{1008, 558, 1032, 582}));
}

TEST(EditViewTransform, QuarterTurnedCropIsDrawnUpright)
{
    // A quarter turn clockwise re-orders the corners: the top edge runs up
    // the picture's left side.
    const pix::quadd crop = pix::quadd::of_size(400, 200).transform(pix::orientation::rotate_90_clockwise);
    const te::matrixd m = te::crop_view_transform(crop, {432, 832});
    const pix::quadd shown = te::transformed(crop, m);
    // Shown corners in order are upright: top-left, top-right, ... of a
    // 200 x 400 rectangle scaled by 2 (min(400 / 200, 800 / 400)).
    expect_near(shown.p[0], {16, 16}, "top-left");
    expect_near(shown.p[1], {416, 16}, "top-right");
    expect_near(shown.p[2], {416, 816}, "bottom-right");
    expect_near(shown.p[3], {16, 816}, "bottom-left");
    const te::crop_marks marks = te::crop_marks_of(crop, {400, 200}, m);
    EXPECT_EQ(marks.selection, (pix::recti{16, 16, 416, 816}));
    // The label's width and height are along the crop's own edges.
    EXPECT_NEAR(marks.size.x, 200, tolerance);
    EXPECT_NEAR(marks.size.y, 400, tolerance);
}

// A photo of orientation 2 (mirrored left to right) is shown mirrored: its
// stored top-right corner at the top left of the view, not turned half
// way round (which would put its stored bottom-left there).
TEST(EditViewTransform, MirroredCropIsDrawnMirrored)
{
    const pix::quadd crop = pix::quadd::of_size(400, 200).transform(pix::orientation::Val(1));
    const te::matrixd m = te::crop_view_transform(crop, {1032, 632});
    expect_near(m.map({400, 0}), {16, 66}, "stored top-right at the top left");
    expect_near(m.map({0, 0}), {1016, 66}, "stored top-left at the top right");
    expect_near(m.map({0, 200}), {1016, 566}, "stored bottom-left at the bottom right");
    // A selection dragged in the view maps back into a crop that is still
    // mirrored, the same way round.
    const pix::quadd back = te::crop_from_view({16, 316, 1000, 250}, m, {400, 200}, true, false);
    EXPECT_TRUE(back.is_mirrored());
    expect_near(back.p[0], {400, 100}, "first corner");
    expect_near(back.p[2], {0, 200}, "third corner");
}

// The straighten slider turns a mirrored photo the way it turns any other,
// as seen.
TEST(EditViewStraighten, AMirroredPhotoTiltsAsSeen)
{
    const pix::quadd q = pix::quadd::of_size(200, 100).transform(pix::orientation::Val(1));
    const pix::quadd s = te::straighten(q, 10);
    EXPECT_NEAR(te::straighten_angle(s), 10, 1e-9);
    const te::matrixd m = te::crop_view_transform(s, {1000, 1000});
    const te::matrixd plain = te::crop_view_transform(te::straighten(pix::quadd::of_size(200, 100), 10), {1000, 1000});
    // The picture's own top edge (stored, as seen) leans the same way on the screen.
    const pix::pointd a = m.map({200, 0});
    const pix::pointd b = m.map({0, 0});
    const pix::pointd c = plain.map({0, 0});
    const pix::pointd d = plain.map({200, 0});
    EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x), std::atan2(d.y - c.y, d.x - c.x), 1e-9);
}

TEST(EditViewTransform, InverseMapsBack)
{
    const pix::quadd crop = pix::quadd::of_size(300, 100).rotate_about({150, 50}, 12);
    const te::matrixd m = te::crop_view_transform(crop, {800, 600});
    const te::matrixd back = m.inverted();
    for (const pix::pointd p : {pix::pointd{0, 0}, pix::pointd{123.5, -7}, pix::pointd{300, 100}})
        expect_near(back.map(m.map(p)), p, "round trip");
}

TEST(EditViewHandles, HitGrownByEightInOrder)
{
    te::crop_marks marks;
    marks.selection = {100, 100, 300, 200};
    marks.handles = {{{84, 84, 108, 108}, {292, 84, 316, 108}, {84, 192, 108, 216}, {292, 192, 316, 216}}};
    struct hit_case { pix::pointi p; int handle; };
    const hit_case cases[] = {
        {{76, 76}, 0},    // the grown edge counts
        {{75, 90}, -1},   // one short of it
        {{320, 100}, 1},
        {{100, 220}, 2},
        {{324, 224}, 3},
        {{200, 150}, -1},  // the selection is not a handle
    };
    for (const hit_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(te::handle_at(marks, c.p), c.handle);
    }
}

// A view transform of scale 2 and offset (16, 16), a 400 x 200 picture.
struct drag_rig {
    pix::sizei picture{400, 200};
    te::matrixd m = te::matrixd{}.scaled(2, 2).translated(16, 16);
};

TEST(EditViewDrag, CornerDraggedPastTheOppositeEdgeStopsOnePixelShort)
{
    drag_rig rig;
    const pix::rectd start = te::selection_bounds(pix::quadd::of_size(400, 200), rig.picture, rig.m);
    // The left edge dragged far right of the right edge.
    const pix::rectd dragged = pix::rectd::drag_edges(start, true, true, false, false, 2000, 0);
    EXPECT_EQ(dragged.width, 1);
    const pix::quadd q = te::crop_from_view(dragged, rig.m, rig.picture, /*fit_inside=*/true, false);
    const pix::recti shown = te::bounds_recti(te::transformed(q, rig.m));
    EXPECT_EQ(shown.width(), 1);
    EXPECT_EQ(shown.right, 816);
}

TEST(EditViewDrag, SelectionDraggedOutsideMovesBackWithoutResizing)
{
    drag_rig rig;
    // A 100 x 50 crop in picture pixels, shown at 200 x 100.
    const pix::quadd crop{{{{50, 50}, {150, 50}, {150, 100}, {50, 100}}}};
    const pix::rectd start = te::selection_bounds(crop, rig.picture, rig.m);
    const pix::rectd moved{start.x + 900, start.y - 400, start.width, start.height};
    const pix::quadd q = te::crop_from_view(moved, rig.m, rig.picture, false, /*move_inside=*/true);
    const pix::rectd b = te::bounds_rectd(q);
    EXPECT_NEAR(b.width, 100, tolerance);
    EXPECT_NEAR(b.height, 50, tolerance);
    EXPECT_NEAR(b.x, 300, tolerance);  // against the right edge
    EXPECT_NEAR(b.y, 0, tolerance);    // against the top
}

TEST(EditViewStraighten, SliderSetsTheTiltAndKeepsQuarterTurns)
{
    struct straighten_case { const char* name; double angle; double slider; double expected; };
    const straighten_case cases[] = {
        {"NinetyTwoToNinety", 92, 0, 90},
        {"UprightTilted", 0, 10, 10},
        {"TurnedTilted", -90, -5, -95},
        {"BackFromMinusThree", -3, 0, 0},
        {"HalfTurnTilted", 178, 4, -176},
    };
    for (const straighten_case& c : cases) {
        SCOPED_TRACE(c.name);
        const pix::quadd q = pix::quadd::of_size(200, 100).rotate_about({100, 50}, c.angle);
        const pix::quadd s = te::straighten(q, c.slider);
        EXPECT_NEAR(s.angle_degrees(), c.expected, 1e-9);
        expect_near(s.center(), q.center(), "centre kept");
        EXPECT_NEAR(s.size().x, 200, 1e-9);
    }
}

TEST(EditViewStraighten, ExactQuarterTurnIsLeftExact)
{
    const pix::quadd q = pix::quadd::of_size(200, 100).transform(pix::orientation::rotate_90_anticlockwise);
    EXPECT_EQ(te::straighten(q, 0), q);
}

TEST(EditViewGrid, SixBySixCellsMiddleLinesFirst)
{
    const std::vector<pix::recti> lines = te::grid_lines({0, 0, 600, 300});
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], (pix::recti{299, 0, 301, 300}));
    EXPECT_EQ(lines[1], (pix::recti{0, 149, 600, 151}));
    EXPECT_EQ(lines[2], (pix::recti{199, 0, 201, 300}));
    EXPECT_EQ(lines[6], (pix::recti{99, 0, 101, 300}));
    EXPECT_EQ(lines[9], (pix::recti{0, 249, 600, 251}));
}

}  // namespace
