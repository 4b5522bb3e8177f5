// Tests of the edit block's questions: what changes, what crops, and which
// quarter turn an angle is.
#include "media/image_edits.h"

#include <gtest/gtest.h>

namespace {

// The edits do not know the picture's size, so it is passed to each question that compares the
// quad with the whole picture.
constexpr pix::sizei picture{400, 300};

// The angle's sign runs against the clockwise count: one clockwise quarter is -90, and three of
// them are 90.
struct turn_case {
    const char* name;
    pix::orientation::Val turn;
    double angle;
    int jpeg_transform;
    int clockwise_quarters;
};

const turn_case turn_cases[] = {
    {"Clockwise", pix::orientation::rotate_90_clockwise, -90, 5, 1},
    {"HalfTurn", pix::orientation::rotate_180, 180, 6, 2},
    {"Anticlockwise", pix::orientation::rotate_90_anticlockwise, 90, 7, 3},
};

class QuarterTurn : public testing::TestWithParam<turn_case> {};

TEST_P(QuarterTurn, OfTheWholePictureTurnsWithoutCropping)
{
    const turn_case& c = GetParam();
    pix::image_edits e;
    // Turning the whole picture's quad only reorders its four corners. The area stays the same, so
    // this is a change but not a crop.
    e.quad = pix::quadd::of_size(picture.cx, picture.cy).transform(c.turn);
    EXPECT_TRUE(e.has_changes(picture));
    EXPECT_FALSE(e.crops(picture));
    EXPECT_EQ(e.angle(), c.angle) << "exact, or the lossless turn is never chosen";
    EXPECT_EQ(e.jpeg_transform(), c.jpeg_transform);
    EXPECT_EQ(e.clockwise_quarter_turns(), c.clockwise_quarters);
    EXPECT_TRUE(e.is_plain_rotation());
    // The quad still holds the turn; only the colour setting rules out the plain rotation.
    e.saturation = 0.5;
    EXPECT_FALSE(e.is_plain_rotation()) << "a colour change needs the pixels";
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Turns, QuarterTurn, testing::ValuesIn(turn_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageEdits, NothingSetChangesNothing)
{
    const pix::image_edits none;
    EXPECT_FALSE(none.has_changes(picture));
    // A quad that was never set means no crop, not a crop to nothing.
    EXPECT_FALSE(none.crops(picture));
    EXPECT_EQ(none.angle(), 0);
    EXPECT_EQ(none.jpeg_transform(), 0);
    EXPECT_FALSE(none.is_plain_rotation());

    pix::image_edits whole;
    whole.quad = pix::quadd::of_size(picture.cx, picture.cy);
    EXPECT_FALSE(whole.has_changes(picture)) << "the whole unturned picture is no change";
}

TEST(ImageEdits, EachKindOfChangeCounts)
{
    pix::image_edits resized;
    // A width alone counts as a change although no resize follows from it, so has_changes does not
    // imply resizes.
    resized.resize_width = 100;
    EXPECT_TRUE(resized.has_changes(picture));
    EXPECT_FALSE(resized.resizes()) << "a resize needs both sides";

    pix::image_edits coloured;
    // Negative amounts count as changes too.
    coloured.vibrance = -0.1;
    EXPECT_TRUE(coloured.has_changes(picture));

    pix::image_edits cropped;
    cropped.quad = pix::quadd::of_size(100, 100).translate(10, 10);
    EXPECT_TRUE(cropped.crops(picture));
    EXPECT_TRUE(cropped.has_changes(picture));

    pix::image_edits straightened;
    // The tilt about the centre keeps the size at 400 x 300 but moves the corners off the
    // picture's own, which makes it a crop. Two degrees is no quarter turn, so the JPEG transform
    // is 0.
    straightened.quad = pix::quadd::of_size(picture.cx, picture.cy).rotate_about({200, 150}, 2);
    EXPECT_TRUE(straightened.crops(picture));
    EXPECT_NEAR(straightened.angle(), 2, 1e-9);
    EXPECT_EQ(straightened.jpeg_transform(), 0);
    EXPECT_FALSE(straightened.is_plain_rotation());
}

TEST(ImageEdits, CornersWithinAMillionthStillMatch)
{
    pix::image_edits e;
    // Corners that come out of floating point arithmetic are rarely exact. A shift of half a
    // millionth in both directions still matches the whole picture; two millionths in one
    // direction does not.
    e.quad = pix::quadd::of_size(picture.cx, picture.cy).translate(5e-7, -5e-7);
    EXPECT_FALSE(e.crops(picture));
    e.quad = pix::quadd::of_size(picture.cx, picture.cy).translate(2e-6, 0);
    EXPECT_TRUE(e.crops(picture));
}

}  // namespace
