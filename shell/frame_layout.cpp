// shell/frame_layout.cpp: the main window's rectangle table.
#include "shell/frame_layout.h"

#include <algorithm>

namespace te {

namespace {

// The logo's square side plus its margin: the top strip's right end.
constexpr int logo_extent = 50;
// The search box is centred in a band this high, and is 14 taller than text.
constexpr int search_band = 36;
constexpr int search_padding = 14;

bool is_page(int mode)
{
    return mode == view_mode::about || mode == view_mode::settings;
}

}  // namespace

int navigation_panel_width(int client_width)
{
    return std::clamp(client_width / 3, 64, 180);
}

int edit_panel_width(int client_width)
{
    return client_width < 1604 ? 400 : client_width / 4;
}

frame_layout lay_out_frame(const frame_layout_input& in)
{
    const int w = in.width;
    const int h = in.height;
    const int s = in.spacing;
    const int e = in.font_height;
    const int m = in.mode;
    const bool media_full_screen = in.full_screen && m == view_mode::media;
    const bool top_shown = m != view_mode::edit && !is_page(m) && !media_full_screen;
    const bool bottom_shown =
        (m == view_mode::items || m == view_mode::media) && !(media_full_screen && !in.show_media_tools);
    const bool panel_shown =
        (in.show_nav_bar && !media_full_screen && m != view_mode::edit && !is_page(m)) || is_page(m);

    frame_layout out;
    const int n = out.panel_width = navigation_panel_width(w);
    const int p = out.edit_panel_width = edit_panel_width(w);
    const int top = top_shown ? top_strip_height : 0;
    const auto [w1, h1] = in.browse_toolbar;
    const auto [w2, h2] = in.folder_toolbar;
    const auto [b1w, b1h] = in.media_toolbar;
    const auto [b2w, b2h] = in.view_toolbar;
    const int strip_top = h - b2h - 2 * s;
    const int t = (top_strip_height - h1) / 2;
    const int x0 = (media_full_screen ? (w - n - b1w) / 2 : s) + (panel_shown ? n : 0);
    const int search_top = (search_band - e) / 2;
    // The view toolbar (count and sort) sits right of the media toolbar on
    // the bottom row when it clears it; in a window too narrow for both it
    // takes a row of its own above, right-aligned, and the render window
    // gives up that row, so the count and the sort order stay in sight.
    const bool media_shown = bottom_shown && w >= x0 + b1w;
    const bool view_beside = w - s - b2w > x0 + b1w;
    const bool view_above = !view_beside && media_shown && w - s - b2w >= x0;
    const int raised = view_above ? b2h + s : 0;

    out.browse_toolbar = {{s, t, s + w1, t + h1}, top_shown && w >= s + w1};
    out.search = {{w1 + 2 * s, search_top, w - 3 * s - logo_extent - w2, search_top + e + search_padding}, top_shown};
    out.folder_toolbar = {{w - 2 * s - logo_extent - w2, t, w - 2 * s - logo_extent, t + h2}, top_shown};
    out.logo = {{w - s - logo_extent, s, w - s, logo_extent - s}, top_shown};
    out.navigation = {{0, top, n, strip_top}, panel_shown};
    out.status_bar = {{0, strip_top, n, h}, panel_shown};
    const bool view_shown = m == view_mode::items && (view_beside || view_above);
    const int render_bottom = bottom_shown ? strip_top - (view_shown ? raised : 0) : h;
    out.render = {{panel_shown ? n : 0, top, w - (m == view_mode::edit ? p : 0), render_bottom}, in.view_uses_render};
    out.media_toolbar = {{x0, h - s - b1h, x0 + b1w, h - s}, media_shown};
    const int view_top = h - s - b1h - raised;
    out.view_toolbar = {{w - s - b2w, view_top, w - s, view_top + b2h}, view_shown};
    out.edit_panel = {{w - p, 0, w, h}, m == view_mode::edit};
    return out;
}

}  // namespace te
