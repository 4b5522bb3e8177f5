// tests/ui/scales_test.cpp: the slider and star rating arithmetic.
#include "ui/rating_scale.h"
#include "ui/slider_scale.h"

#include <climits>

namespace scales_test {
namespace {

using namespace ui;

TEST(SliderScale, BoxDigitsMakeTheValueAndSaturate)
{
    EXPECT_EQ(slider_scale::digits_value("12a3"), 123);
    EXPECT_EQ(slider_scale::digits_value("250"), 250);  // not clamped to the range
    EXPECT_EQ(slider_scale::digits_value("abc"), 0);
    EXPECT_EQ(slider_scale::digits_value("2147483647"), INT_MAX);
    EXPECT_EQ(slider_scale::digits_value("99999999999999999999"), INT_MAX);
}

TEST(SliderScale, BoxKeepsATextWithTheSameDigits)
{
    EXPECT_FALSE(slider_scale::box_needs_text("040", 40));
    EXPECT_TRUE(slider_scale::box_needs_text("", 0));
    EXPECT_TRUE(slider_scale::box_needs_text("41", 40));
}

TEST(SliderScale, SquaredScaleMapsPositionsBothWays)
{
    const struct {
        int position;
        double minimum, maximum;
        const char* shown;
    } cases[] = {
        {-100, -44.9, 44.9, "-44.90"},
        {0, -44.9, 44.9, "0.00"},
        {100, -44.9, 44.9, "44.90"},
        {50, -44.9, 44.9, "11.22"},
        {-30, -1, 1, "-0.09"},
    };
    for (const auto& c : cases) {
        const double value = slider_scale::squared_value(c.position, c.minimum, c.maximum);
        EXPECT_EQ(slider_scale::two_decimals(value), c.shown) << c.position;
        EXPECT_EQ(slider_scale::squared_position(value, c.maximum), c.position) << c.shown;
    }
    // A value typed into the box finds its position; one beyond the range
    // lies beyond the trackbar's end, which the trackbar clamps.
    EXPECT_EQ(slider_scale::squared_position(11.22, 44.9), 50);
    EXPECT_GT(slider_scale::squared_position(5, 1), 100);
    EXPECT_EQ(slider_scale::squared_position(1, 0), 0);
}

TEST(RatingScale, StarsUnderThePointerAndBoxTexts)
{
    EXPECT_EQ(rating_scale::star_at(0), 1);
    EXPECT_EQ(rating_scale::star_at(17), 1);
    EXPECT_EQ(rating_scale::star_at(36), 3);  // the gap after the second star
    EXPECT_EQ(rating_scale::star_at(18 * 5 + 3), 6);
    EXPECT_EQ(rating_scale::box_text(3), "3");
    EXPECT_EQ(rating_scale::box_text(0), "");
}

TEST(RatingScale, TypedTextsStoreClampedRatings)
{
    const struct {
        const char* text;
        int stored;
    } cases[] = {{"3", 3}, {"9", 5}, {"6", 5}, {"", 0}, {"x", 0},
                 {"-2", 0}, {" 4", 4}, {"99999999999999999999", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(rating_scale::stored_rating(c.text), c.stored) << c.text;
}

TEST(RatingScale, HoverShowsItsStarUntilThePointerLeaves)
{
    EXPECT_EQ(rating_scale::filled_stars(3, 5), 5);
    EXPECT_EQ(rating_scale::filled_stars(3, -1), 3);
    EXPECT_EQ(rating_scale::filled_stars(3, 7), 5);
}

}  // namespace
}  // namespace scales_test
