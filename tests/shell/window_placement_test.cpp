// Tests of where the main window opens: a window partly off its screen is
// moved back whole, only what is larger than the screen shrinks, a place
// saved at another scale is scaled, and a first start that cannot fit
// opens maximised.
#include "shell/window_placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

namespace {

// The geometry a run at QT_SCALE_FACTOR=2 on a 1600 × 1000 screen saved:
// a 960 × 640 window at (-80, -70) on a screen 800 wide, not maximised.
QByteArray saved_at_double_scale()
{
    static const unsigned char bytes[] = {
        0x01, 0xd9, 0xd0, 0xcb, 0x00, 0x03, 0x00, 0x00, 0xff, 0xff, 0xff, 0xaf, 0xff, 0xff, 0xff, 0xb0,
        0x00, 0x00, 0x03, 0x70, 0x00, 0x00, 0x02, 0x3c, 0xff, 0xff, 0xff, 0xb0, 0xff, 0xff, 0xff, 0xba,
        0x00, 0x00, 0x03, 0x6f, 0x00, 0x00, 0x02, 0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x03, 0x20, 0xff, 0xff, 0xff, 0xb0, 0xff, 0xff, 0xff, 0xba, 0x00, 0x00, 0x03, 0x6f, 0x00, 0x00,
        0x02, 0x39};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The window with its frame room lies inside `screen`.
bool fits(const te::opening_place& place, const QRect& screen)
{
    return screen.contains(place.normal.marginsAdded(te::frame_allowance));
}

// The window and its title bar lie inside `screen`.
bool title_fits(const te::opening_place& place, const QRect& screen)
{
    return screen.contains(place.normal.marginsAdded(QMargins(0, te::frame_allowance.top(), 0, 0)));
}

TEST(WindowPlacement, ReadsQtGeometryAndRefusesOtherBytes)
{
    const auto saved = te::read_placement(saved_at_double_scale());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->normal, QRect(-80, -70, 960, 640));
    EXPECT_EQ(saved->screen_width, 800);
    EXPECT_FALSE(saved->maximized);

    QWidget window;
    window.setGeometry(120, 90, 700, 500);
    const auto own = te::read_placement(window.saveGeometry());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->normal, QRect(120, 90, 700, 500));

    EXPECT_FALSE(te::read_placement(QByteArray()));
    EXPECT_FALSE(te::read_placement(QByteArray("not a geometry at all, but long enough to read")));
    EXPECT_FALSE(te::read_placement(saved_at_double_scale().left(20))) << "cut short";
}

TEST(WindowPlacement, AFirstStartFitsItsScreenOrOpensMaximised)
{
    const QSize preferred(960, 640);
    struct row {
        QRect screen;
        bool maximized;
        const char* what;
    };
    const row rows[] = {
        {QRect(0, 0, 1600, 1000), false, "room to spare: centred at its size"},
        {QRect(0, 0, 800, 500), true, "1600 x 1000 at scale 2"},
        {QRect(0, 0, 640, 420), true, "a small screen"},
        {QRect(1600, 0, 1280, 1024), false, "a second screen to the right"},
    };
    for (const row& r : rows) {
        const te::opening_place place = te::default_place(preferred, r.screen);
        EXPECT_EQ(place.maximized, r.maximized) << r.what;
        EXPECT_TRUE(fits(place, r.screen)) << r.what;
        if (!r.maximized) {
            EXPECT_EQ(place.normal.size(), preferred) << r.what;
            EXPECT_EQ(place.normal.marginsAdded(te::frame_allowance).center(), r.screen.center()) << r.what;
        }
    }
}

TEST(WindowPlacement, APlaceSavedAtAnotherScaleIsScaledAndFitted)
{
    const std::vector<QRect> full{QRect(0, 0, 1600, 1000)};
    const std::vector<QRect> doubled{QRect(0, 0, 800, 500)};

    // Saved at scale 2, opened at scale 1: twice the size, then fitted.
    te::saved_placement saved = *te::read_placement(saved_at_double_scale());
    te::opening_place place = te::restored_place(saved, full, 1600);
    EXPECT_TRUE(title_fits(place, full[0]));
    EXPECT_FALSE(place.maximized);
    EXPECT_GT(place.normal.width(), 1500);

    // Maximised stays maximised, whatever the scale.
    saved.maximized = true;
    EXPECT_TRUE(te::restored_place(saved, full, 1600).maximized);

    // Saved at scale 1, opened at scale 2: half the size, whole on screen.
    te::saved_placement large;
    large.normal = QRect(100, 50, 1400, 900);
    large.screen_width = 1600;
    place = te::restored_place(large, doubled, 800);
    EXPECT_EQ(place.normal.size(), QSize(700, 450));
    EXPECT_TRUE(title_fits(place, doubled[0]));

    // The same screen: the place comes back as saved.
    place = te::restored_place(large, full, 1600);
    EXPECT_EQ(place.normal, QRect(100, 50, 1400, 900));
}

TEST(WindowPlacement, TheWindowOpensWholeOnTheRealScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // Larger than the screen each way, as a scaled first start asks.
    const QSize preferred(available.width() + 200, available.height() + 200);
    QWidget window;
    te::place_window(window, nullptr, preferred);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(available.contains(window.geometry().marginsAdded(te::frame_allowance)))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();

    QWidget small;
    te::place_window(small, nullptr, QSize(320, 200));
    EXPECT_FALSE(small.isMaximized());
    EXPECT_EQ(small.size(), QSize(320, 200));
    EXPECT_TRUE(available.contains(small.geometry().marginsAdded(te::frame_allowance)));
}

}  // namespace
