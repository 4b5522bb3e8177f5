// Tests of the window placement clamp: a window partly off its screen is
// moved back whole; only what is larger than the screen shrinks.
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
        {QRect(-200, -100, 800, 600), QRect(0, 0, 800, 600), "off the top left: moved in, size kept"},
        {QRect(1500, 900, 800, 600), QRect(1120, 480, 800, 600), "over the corner: moved into the larger overlap"},
        {QRect(1800, 100, 800, 600), QRect(1920, 100, 800, 600), "across two screens: into the one it overlaps most"},
        {QRect(1000, -50, 2400, 600), QRect(1920, 0, 1280, 600), "wider than its screen: only the width shrinks"},
        {QRect(5000, 5000, 800, 600), QRect(0, 0, 800, 600), "off every screen: moved to the first"},
        {QRect(-9000, 0, 4000, 3000), QRect(0, 0, 1920, 1080), "off and larger: shrunk to fit"},
    };
    for (const row& r : rows)
        EXPECT_EQ(te::placement_on_screens(r.frame, screens), r.expected) << r.what;
    EXPECT_EQ(te::placement_on_screens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
    // Saved near the bottom right of a 1600 × 1000 screen, the window comes
    // back whole, its title bar on the screen.
    const std::vector<QRect> one{QRect(0, 0, 1600, 1000)};
    EXPECT_EQ(te::placement_on_screens(QRect(1300, 700, 1000, 600), one), QRect(600, 400, 1000, 600));
}

}  // namespace
