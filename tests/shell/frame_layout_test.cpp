// Tests of the main window's rectangle table: the panel widths, which
// strips each view mode shows, the full-screen offsets and the toolbar
// placement rules (beside, above or hidden), against rectangles worked out
// by hand.
#include "shell/frame_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 1000 × 700 client with text 20 high and toolbars of distinct sizes, so
// that each input reaches the rectangle it belongs to.
te::frame_layout_input client(int mode)
{
    // Only the size, font height, mode and toolbar sizes are set here. The switches, such as
    // show_nav_bar, full_screen and show_media_tools, keep the struct's defaults, so a test that
    // depends on one sets it itself.
    te::frame_layout_input in;
    in.width = 1000;
    in.height = 700;
    in.font_height = 20;
    in.mode = mode;
    // All four widths differ, so two toolbars swapped in the table show up as a wrong right edge,
    // even for the two that share the height 32.
    in.browse_toolbar = {120, 32};
    in.folder_toolbar = {90, 32};
    in.media_toolbar = {200, 28};
    in.view_toolbar = {150, 30};
    return in;
}

// Compares edges, not sizes: a toolbar 120 wide placed at 4 has its right edge at 124. The
// rectangle is checked even when `shown` is false, so a hidden child can still be held to its
// place.
void expect_placed(const te::placed_child& got, pix::recti rect, bool shown, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.rect.left, rect.left);
    EXPECT_EQ(got.rect.top, rect.top);
    EXPECT_EQ(got.rect.right, rect.right);
    EXPECT_EQ(got.rect.bottom, rect.bottom);
    EXPECT_EQ(got.shown, shown);
}

TEST(FrameLayout, PanelWidthsFollowTheClientWidth)
{
    struct width_case { int width; int panel; int edit_panel; };
    // The panel's expected widths fit a third of the client kept within 64 to 180: 150 / 3 = 50
    // rises to 64, 300 / 3 = 100 stands, 600 / 3 = 200 drops to 180. The edit panel's fit a
    // quarter, at least 400: 1603 / 4 rounds down to 400, and 1604 is the first width to give 401.
    for (const width_case c : {width_case{150, 64, 400}, {300, 100, 400}, {600, 180, 400}, {1603, 180, 400},
                               {1604, 180, 401}, {2000, 180, 500}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(te::navigation_panel_width(c.width), c.panel);
        EXPECT_EQ(te::edit_panel_width(c.width), c.edit_panel);
    }
}

TEST(FrameLayout, TheItemsViewPlacesEveryChild)
{
    const te::frame_layout out = te::lay_out_frame(client(te::view_mode::items));
    expect_placed(out.browse_toolbar, {4, 9, 124, 41}, true, "browse");
    // The search box takes what the top strip has left: from 124 + 4 = 128 to 852 - 4 = 848, with
    // the folder toolbar and logo packed against the right edge at spacings of 4.
    expect_placed(out.search, {128, 8, 848, 42}, true, "search");
    expect_placed(out.folder_toolbar, {852, 9, 942, 41}, true, "folder");
    expect_placed(out.logo, {946, 4, 996, 46}, true, "logo");
    expect_placed(out.navigation, {0, 50, 180, 662}, true, "navigation");
    expect_placed(out.status_bar, {0, 662, 180, 700}, true, "status");
    expect_placed(out.render, {180, 50, 1000, 662}, true, "render");
    // The bottom toolbars start at 668 whatever their height (28 and 30), the media one 4 right of
    // the 180 wide panel, the view one ending 4 short of the client's right edge.
    expect_placed(out.media_toolbar, {184, 668, 384, 696}, true, "media");
    expect_placed(out.view_toolbar, {846, 668, 996, 698}, true, "view");
    EXPECT_FALSE(out.edit_panel.shown);
}

TEST(FrameLayout, TheEditViewMakesRoomForItsPanelAndHidesTheStrips)
{
    const te::frame_layout out = te::lay_out_frame(client(te::view_mode::edit));
    EXPECT_FALSE(out.browse_toolbar.shown);
    EXPECT_FALSE(out.search.shown);
    EXPECT_FALSE(out.navigation.shown);
    EXPECT_FALSE(out.media_toolbar.shown);
    // A quarter of 1000 is only 250, so the edit panel takes its least width of 400 and the
    // drawing keeps 600, over the full height as no strip is shown.
    expect_placed(out.render, {0, 0, 600, 700}, true, "render");
    expect_placed(out.edit_panel, {600, 0, 1000, 700}, true, "edit panel");
}

TEST(FrameLayout, PagesAlwaysShowThePanelAndNeverAStrip)
{
    for (const int mode : {te::view_mode::about, te::view_mode::settings}) {
        SCOPED_TRACE(mode);
        te::frame_layout_input in = client(mode);
        // Switched off on purpose: on these pages the panel must show regardless of the setting.
        in.show_nav_bar = false;
        const te::frame_layout out = te::lay_out_frame(in);
        EXPECT_FALSE(out.search.shown);
        EXPECT_FALSE(out.logo.shown);
        EXPECT_FALSE(out.media_toolbar.shown);
        EXPECT_FALSE(out.view_toolbar.shown);
        // With no top strip both children start at 0. The panel still stops at 662, while the
        // render window runs down to 700.
        expect_placed(out.navigation, {0, 0, 180, 662}, true, "navigation");
        expect_placed(out.render, {180, 0, 1000, 700}, true, "render");
    }
}

TEST(FrameLayout, FullScreenMediaHidesTheChromeAndCentresTheToolbarOffByHalfThePanel)
{
    te::frame_layout_input in = client(te::view_mode::media);
    in.full_screen = true;
    te::frame_layout out = te::lay_out_frame(in);
    EXPECT_FALSE(out.search.shown);
    EXPECT_FALSE(out.navigation.shown);
    EXPECT_FALSE(out.view_toolbar.shown) << "only the items view has it";
    expect_placed(out.render, {0, 0, 1000, 662}, true, "render");
    // (W - N - b1w) / 2 = (1000 - 180 - 200) / 2: N / 2 left of the centre.
    expect_placed(out.media_toolbar, {310, 668, 510, 696}, true, "media");

    // Without the media tools the bottom strip goes too, which gives the render window the last 38
    // rows.
    in.show_media_tools = false;
    out = te::lay_out_frame(in);
    EXPECT_FALSE(out.media_toolbar.shown);
    expect_placed(out.render, {0, 0, 1000, 700}, true, "the whole client area");

    in.full_screen = true;
    // `in` is reused, so show_media_tools is still false here; only the top strip and the panel
    // are checked.
    in.mode = te::view_mode::items;  // full screen counts only in media display
    out = te::lay_out_frame(in);
    EXPECT_TRUE(out.search.shown);
    EXPECT_TRUE(out.navigation.shown);
}

TEST(FrameLayout, ToolbarsHideWhereTheyWouldNotFit)
{
    enum class row { hidden, beside, above };
    struct fit_case { const char* name; int width; int view_width; bool media; row view; };
    // x0 = 4 + N; the view toolbar goes beside the media toolbar when
    // W - 4 - b2w > x0 + b1w, else above it when W - 4 - b2w >= x0.
    const fit_case cases[] = {
        {"RoomForBoth", 1000, 150, true, row::beside},
        {"ViewToolbarWouldTouchMedia", 1000, 612, true, row::above},  // 1000 - 4 - 612 = 384 = x0 + 200
        {"ViewToolbarJustClear", 1000, 611, true, row::beside},
        {"ViewToolbarFillsTheRowAbove", 1000, 812, true, row::above},  // 1000 - 4 - 812 = 184 = x0
        {"ViewToolbarWiderThanTheRowAbove", 1000, 813, true, row::hidden},
        {"MediaToolbarPastTheEdge", 270, 10, false, row::hidden},  // x0 = 94, 94 + 200 > 270
    };
    // In the last case the view toolbar would clear x0 (270 - 4 - 10 = 256, against 94), yet it is
    // expected hidden along with the media toolbar.
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        te::frame_layout_input in = client(te::view_mode::items);
        in.width = c.width;
        in.view_toolbar.cx = c.view_width;
        const te::frame_layout out = te::lay_out_frame(in);
        EXPECT_EQ(out.media_toolbar.shown, c.media);
        EXPECT_EQ(out.view_toolbar.shown, c.view != row::hidden);
        if (c.view == row::hidden)
            continue;
        // Beside: the media toolbar's row; above: one view toolbar and one
        // spacing higher, the render window ending one spacing above it.
        const int raised = c.view == row::above ? 30 + 4 : 0;
        // Raised by 34, the view toolbar spans 634 to 664, which leaves 4 above the media
        // toolbar's top at 668.
        EXPECT_EQ(out.view_toolbar.rect.top, 668 - raised);
        EXPECT_EQ(out.view_toolbar.rect.bottom, 698 - raised);
        EXPECT_EQ(out.view_toolbar.rect.right, c.width - 4);
        EXPECT_EQ(out.render.rect.bottom, 662 - raised);
        // The 812 wide case meets this bound exactly: its left edge is 184, the panel's 180 plus
        // 4.
        EXPECT_GE(out.view_toolbar.rect.left, out.render.rect.left + 4) << "inside the window, right of the panel";
        EXPECT_EQ(out.status_bar.rect.top, 662) << "the panel's strip stays on the bottom row";
    }
}

TEST(FrameLayout, WithoutTheNavigationBarTheRenderWindowStartsAtTheLeft)
{
    te::frame_layout_input in = client(te::view_mode::items);
    in.show_nav_bar = false;
    // Hides the render window without moving it: its rectangle is still worked out and checked
    // below.
    in.view_uses_render = false;
    const te::frame_layout out = te::lay_out_frame(in);
    EXPECT_FALSE(out.navigation.shown);
    EXPECT_FALSE(out.status_bar.shown);
    expect_placed(out.render, {0, 50, 1000, 662}, false, "render, hidden for a view without it");
    // The panel counts as 0 wide here, so the toolbar starts at 4, unlike full-screen media, where
    // the hidden panel's 180 still shifts it.
    expect_placed(out.media_toolbar, {4, 668, 204, 696}, true, "media");
}

}  // namespace
