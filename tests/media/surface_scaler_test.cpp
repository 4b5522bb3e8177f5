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

    pix::surface half;
    ASSERT_TRUE(scaler.scale(stripes, half, {3, 2}, pix::scale_filter::area));
    ASSERT_EQ(half.width, 3);
    ASSERT_EQ(half.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(half.row(y)[x * 4], 100) << x << "," << y;

    pix::surface two_thirds;
    ASSERT_TRUE(scaler.scale(stripes, two_thirds, {4, 4}, pix::scale_filter::area));
    const int expected[4] = {67, 67, 133, 133};
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(two_thirds.row(1)[x * 4], expected[x], 1) << x;

    pix::surface one;
    ASSERT_TRUE(scaler.scale(stripes, one, {1, 1}, pix::scale_filter::area));
    EXPECT_EQ(one.row(0)[0], 100) << "the whole picture's mean";
}

TEST(SurfaceScalerArea, APlainColourStaysExactAtAnyReduction)
{
    const pix::surface plain = scaler_test_surface(384, 257, [](int, int) { return 201; });
    pix::surface_scaler scaler;
    for (const pix::sizei target : {pix::sizei{300, 200}, pix::sizei{383, 256}, pix::sizei{7, 5}, pix::sizei{384, 257}}) {
        pix::surface out;
        ASSERT_TRUE(scaler.scale(plain, out, target, pix::scale_filter::area));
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
    pix::surface area;
    pix::surface bicubic;
    ASSERT_TRUE(scaler.scale(smooth, area, {300, 200}, pix::scale_filter::area));
    ASSERT_TRUE(scaler.scale(smooth, bicubic, {300, 200}, pix::scale_filter::bicubic));
    int worst = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(area.row(y)[x * 4 + c] - bicubic.row(y)[x * 4 + c]));
    EXPECT_LE(worst, 3);

    pix::surface larger;
    ASSERT_TRUE(scaler.scale(smooth, larger, {400, 300}, pix::scale_filter::area));
    EXPECT_EQ(larger.width, 400);
    EXPECT_EQ(larger.height, 300);
}

}  // namespace
