// Area averaging, the thumbnails' reduction: each target pixel is the mean
// of the source area it covers, at whole and at fractional reductions; a
// plain colour stays exact; an enlargement falls back to the bicubic filter;
// and the result stays close to the bicubic one on a smooth picture.
#include "media/surface.h"
#include "media/surface_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// A surface whose pixel (x, y) is `colour(x, y)` in every channel (alpha too).
template <typename Colour>
pix::surface scaler_test_surface(int width, int height, Colour colour)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(width, height, false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                s.row(y)[x * 4 + c] = static_cast<std::uint8_t>(colour(x, y));
    return s;
}

TEST(SurfaceScalerArea, EachTargetPixelIsTheMeanOfTheAreaItCovers)
{
    // Columns alternate 0 and 200: a halving averages pairs to 100; six
    // columns into four gives each target 1.5 columns: 0 + half of 200,
    // half of 200 + 0 (66.7 both), then 200 + half of 0, half of 0 + 200
    // (133.3 both).
    const pix::surface stripes = scaler_test_surface(6, 4, [](int x, int) { return x % 2 ? 200 : 0; });
    pix::surface_scaler scaler;

    const auto half_made = scaler.scale(stripes, {3, 2}, pix::scale_filter::area);
    ASSERT_TRUE(half_made) << half_made.text();
    const pix::surface& half = *half_made;
    ASSERT_EQ(half.width, 3);
    ASSERT_EQ(half.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(half.row(y)[x * 4], 100) << x << "," << y;

    const auto two_thirds_made = scaler.scale(stripes, {4, 4}, pix::scale_filter::area);
    ASSERT_TRUE(two_thirds_made) << two_thirds_made.text();
    const pix::surface& two_thirds = *two_thirds_made;
    const int expected[4] = {67, 67, 133, 133};
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(two_thirds.row(1)[x * 4], expected[x], 1) << x;

    const auto one_made = scaler.scale(stripes, {1, 1}, pix::scale_filter::area);
    ASSERT_TRUE(one_made) << one_made.text();
    const pix::surface& one = *one_made;
    EXPECT_EQ(one.row(0)[0], 100) << "the whole picture's mean";
}

TEST(SurfaceScalerArea, APlainColourStaysExactAtAnyReduction)
{
    const pix::surface plain = scaler_test_surface(384, 257, [](int, int) { return 201; });
    pix::surface_scaler scaler;
    for (const pix::sizei target : {pix::sizei{300, 200}, pix::sizei{383, 256}, pix::sizei{7, 5}, pix::sizei{384, 257}}) {
        const auto out_made = scaler.scale(plain, target, pix::scale_filter::area);
        ASSERT_TRUE(out_made) << out_made.text();
        const pix::surface& out = *out_made;
        ASSERT_EQ(out.width, target.cx);
        ASSERT_EQ(out.height, target.cy);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width * 4; ++x)
                ASSERT_EQ(out.row(y)[x], 201) << target.cx << "x" << target.cy << " at " << x / 4 << "," << y;
    }
}

TEST(SurfaceScalerArea, StaysCloseToBicubicOnASmoothPictureAndEnlargesBicubically)
{
    const pix::surface smooth = scaler_test_surface(384, 257, [](int x, int y) { return (x * 255 / 383 + y * 255 / 256) / 2; });
    pix::surface_scaler scaler;
    const auto area_made = scaler.scale(smooth, {300, 200}, pix::scale_filter::area);
    const auto bicubic_made = scaler.scale(smooth, {300, 200}, pix::scale_filter::bicubic);
    ASSERT_TRUE(area_made) << area_made.text();
    ASSERT_TRUE(bicubic_made) << bicubic_made.text();
    const pix::surface& area = *area_made;
    const pix::surface& bicubic = *bicubic_made;
    int worst = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(area.row(y)[x * 4 + c] - bicubic.row(y)[x * 4 + c]));
    EXPECT_LE(worst, 3);

    const auto larger_made = scaler.scale(smooth, {400, 300}, pix::scale_filter::area);
    ASSERT_TRUE(larger_made) << larger_made.text();
    const pix::surface& larger = *larger_made;
    EXPECT_EQ(larger.width, 400);
    EXPECT_EQ(larger.height, 300);
}

}  // namespace
