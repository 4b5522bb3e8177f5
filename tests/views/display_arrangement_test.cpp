// Where the media display's pictures go: one fitted or zoomed, a pair, a
// strip, a grid; and the sizes the elements are arranged by.
#include "views/display_arrangement.h"
#include "views/texture_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Right and bottom are exclusive, so rectangles that only share an edge do not overlap: one ending
// at x = 10 and one starting at x = 10 pass as separate.
bool overlap(const pix::recti& a, const pix::recti& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The edges may coincide, so a picture that fills the area exactly still counts as inside.
bool inside(const pix::recti& r, const pix::recti& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

TEST(ArrangePair, SameShapesStandSideBySideEightApartAndCentred)
{
    // Both pictures keep their 400 x 300 size. With the gap they need 400 + 8 + 400 = 808 of the
    // 1000 pixels, and half of the remaining 192 puts the first at 96.
    const te::arrangement a = te::arrange_pair({400, 300}, false, {400, 300}, false, {0, 0, 1000, 300});
    ASSERT_EQ(a.rects.size(), 2u);
    EXPECT_EQ(a.rects[0], (pix::recti{96, 0, 496, 300}));
    EXPECT_EQ(a.rects[1], (pix::recti{504, 0, 904, 300}));
    // The area counts the pictures alone, without the gap between them.
    EXPECT_EQ(a.area, 2 * 400 * 300);
}

TEST(ArrangePair, TallAreaStacksThemAndTiesStaySideBySide)
{
    // The width is the limit here: 300 / 400 = 0.75 makes each picture 300 x 225, larger than two
    // sharing the 300 pixels side by side could be.
    const te::arrangement tall = te::arrange_pair({400, 300}, true, {400, 300}, true, {0, 0, 300, 1000});
    ASSERT_EQ(tall.rects.size(), 2u);
    // One above the other, each half moved together by the truncated half
    // of the spare room (9 pixels apart here).
    EXPECT_EQ(tall.rects[0], (pix::recti{0, 271, 300, 496}));
    EXPECT_EQ(tall.rects[1], (pix::recti{0, 505, 300, 730}));

    // Small squares that fit either way cover the same area: side by side.
    const te::arrangement tie = te::arrange_pair({100, 100}, false, {100, 100}, false, {0, 0, 1000, 1000});
    // Equal tops show that the pair was not stacked, and the gap is the same 8 pixels as above.
    EXPECT_EQ(tie.rects[0].top, tie.rects[1].top);
    EXPECT_EQ(tie.rects[1].left - tie.rects[0].right, 8);
}

TEST(ArrangeDisplay, OnePictureFitsCentredOrFollowsTheZoomPointWithinItsOverhang)
{
    te::display_fit fit;
    fit.view = {800, 600};
    // Without scale_up the picture stays 400 x 200, leaving (800 - 400) / 2 = 200 at the left and
    // (600 - 200) / 2 = 200 at the top.
    const te::arrangement fitted = te::arrange_display(std::vector<pix::sizei>{{400, 200}}, {0, 0, 800, 600}, fit);
    EXPECT_EQ(fitted.rects[0], (pix::recti{200, 200, 600, 400})) << "kept small, centred";
    // The scale is now min(800 / 400, 600 / 200) = 2, so the picture is 800 x 400 with 100 pixels
    // above and below.
    fit.scale_up = true;
    EXPECT_EQ(te::arrange_display(std::vector<pix::sizei>{{400, 200}}, {0, 0, 800, 600}, fit).rects[0],
              (pix::recti{0, 100, 800, 500}));

    fit.zooming = true;
    // The point lies far outside on both axes, so the results below show the limits and not the
    // point itself. scale_up stays set, yet the zoomed picture keeps its own size.
    fit.zoom_point = {5000, -5000};
    EXPECT_EQ(te::arrange_display(std::vector<pix::sizei>{{400, 200}}, {0, 0, 800, 600}, fit).rects[0],
              (pix::recti{200, 200, 600, 400}))
        << "a picture smaller than the view stays centred";
    // The overhang is 1800 - 800 = 1000 across and 1000 - 600 = 400 down. Centred, the picture
    // starts at (-500, -200); the point may shift it by 500 right and 200 up at most, which gives
    // {0, -400, 1800, 600}.
    EXPECT_EQ(te::arrange_display(std::vector<pix::sizei>{{1800, 1000}}, {0, 0, 800, 600}, fit).rects[0],
              (pix::recti{-500 + 500, -200 - 200, 1300 + 500, 800 - 200}))
        << "at most half the overhang each way";
}

TEST(ArrangeDisplay, FivePicturesTakeTheGridOnlyWhenItCoversMore)
{
    const pix::recti area{0, 0, 1200, 800};
    const std::vector<std::vector<pix::sizei>> sets = {
        {{4000, 3000}, {3000, 4000}, {3000, 4000}, {4000, 3000}, {1000, 1000}},
        {{1000, 3000}, {4000, 1000}, {4000, 1000}, {4000, 1000}, {4000, 1000}},
        {{4000, 3000}, {4000, 3000}, {4000, 3000}, {4000, 3000}, {4000, 3000}},
    };
    for (const auto& sizes : sets) {
        const te::arrangement strip = te::arrange_strip(sizes, area, false);
        const te::arrangement grid = te::arrange_grid(sizes, area);
        const te::arrangement chosen = te::arrange_display(sizes, area, {});
        ASSERT_EQ(chosen.rects.size(), 5u);
        // The expected choice is worked out from the two layouts themselves, so no coordinates are
        // fixed here. The comparison is strict: equal areas keep the strip.
        EXPECT_EQ(chosen.rects, grid.area > strip.area ? grid.rects : strip.rects);
    }
}

TEST(ArrangeGrid, PlacesEveryPictureInsideWithoutOverlapInDisplayOrder)
{
    std::vector<pix::sizei> sizes;
    for (int i = 0; i < 20; ++i)
        sizes.push_back(i % 3 == 0 ? pix::sizei{300, 400} : pix::sizei{400, 300});
    // This replaces the upright picture the loop put at index 0, so index 3 is the first upright
    // one and index 1 a wide one; the checks at the end rely on that.
    sizes[0] = {1600, 900};
    // The area starts away from (0, 0), so a layout that forgot to add the origin would fail the
    // inside check.
    const pix::recti area{10, 20, 1410, 1020};
    const te::arrangement grid = te::arrange_grid(sizes, area);
    ASSERT_EQ(grid.rects.size(), sizes.size());
    for (std::size_t i = 0; i < grid.rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(inside(grid.rects[i], area));
        // Starting at i + 1 compares each pair once and never a picture with itself.
        for (std::size_t j = i + 1; j < grid.rects.size(); ++j)
            EXPECT_FALSE(overlap(grid.rects[i], grid.rects[j]));
        EXPECT_LE(grid.rects[i].width(), 250 * 3);
    }
    EXPECT_GT(grid.rects[0].width(), grid.rects[1].width()) << "the first picture spans columns";
    EXPECT_GT(grid.rects[3].height(), grid.rects[1].height()) << "the upright ones keep their shape";
}

TEST(ArrangeStrip, TheOthersFollowTheFirstWithinTheArea)
{
    const std::vector<pix::sizei> sizes = {{4000, 3000}, {4000, 3000}, {4000, 3000}, {4000, 3000}};
    const pix::recti area{0, 0, 1000, 600};
    const te::arrangement strip = te::arrange_strip(sizes, area, false);
    ASSERT_EQ(strip.rects.size(), 4u);
    // The first picture is checked against each follower, and the followers against one another.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(overlap(strip.rects[0], strip.rects[i]));
        for (std::size_t j = i + 1; j < 4; ++j)
            EXPECT_FALSE(overlap(strip.rects[i], strip.rects[j]));
    }
}

TEST(DisplaySizes, TurnedPicturesSwapAndPlaceholdersTakeTheirPicture)
{
    auto photo = te::texture_state::make_visualisation(false);
    // Clearing the flag lets the state stand for an ordinary photo; orientation 6 is a quarter
    // turn, so its width and height swap when turning is asked for.
    photo->visualisation = false;
    photo->full_size = {4000, 3000};
    photo->orientation = 6;
    auto stand_in = te::texture_state::make_visualisation(false);
    stand_in->full_size = {0, 0};
    stand_in->placeholder = true;
    te::blob bytes;
    // Three bytes hold no picture to decode, so 300 x 190 can only come from the size given to the
    // image below.
    bytes.assign("\xFF\xD8\xFF", 3);
    stand_in->picture = pix::image(bytes, 300, 190, pix::format_jpeg);
    const std::vector<std::shared_ptr<te::texture_state>> elements = {photo, stand_in};

    // The results follow the order of the elements. The flag changes the photo alone: the
    // placeholder has no full size and reports its picture's size both times.
    EXPECT_EQ(te::display_sizes(elements, true), (std::vector<pix::sizei>{{3000, 4000}, {300, 190}}));
    EXPECT_EQ(te::display_sizes(elements, false), (std::vector<pix::sizei>{{4000, 3000}, {300, 190}}));
}

}  // namespace
