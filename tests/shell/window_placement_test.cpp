// Tests of the window placement clamp.
#include "shell/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlacementOnScreens, KeepsPullsBackOrMovesOntoAScreen)
{
    const std::vector<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct row {
        QRect frame;
        QRect expected;
        const char* what;
    };
    const row rows[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600), "inside the first screen"},
        {QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600), "inside the second screen"},
        {QRect(-200, -100, 800, 600), QRect(0, 0, 600, 500), "off the top left: cut"},
        {QRect(1500, 900, 800, 600), QRect(1500, 900, 420, 180), "over the corner: cut to the larger overlap"},
        {QRect(1800, 100, 800, 600), QRect(1920, 100, 680, 600), "across two screens: the one it overlaps most"},
        {QRect(5000, 5000, 800, 600), QRect(0, 0, 800, 600), "off every screen: moved to the first"},
        {QRect(-9000, 0, 4000, 3000), QRect(0, 0, 1920, 1080), "off and larger: shrunk to fit"},
    };
    for (const row& r : rows)
        EXPECT_EQ(te::placement_on_screens(r.frame, screens), r.expected) << r.what;
    EXPECT_EQ(te::placement_on_screens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}

}  // namespace
