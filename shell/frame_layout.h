// shell/frame_layout.h: where the main window's children go, as pure
// arithmetic over the client size, the view mode and the toolbar sizes.
// The rectangles are in client pixels (left, top, right, bottom) and come
// in the order the frame applies them, which is also the children's z and
// tab order: browse toolbar, search box, folder toolbar, logo, navigation
// panel, status bar, render window, media toolbar, view toolbar, then the
// edit view's panel. Plain values; any thread.
#pragma once

#include "media/geometry.h"
#include "views/view_host.h"

namespace te {

struct frame_layout_input {
    int width = 0;        // client width W
    int height = 0;       // client height H
    int spacing = 4;      // s, of the measure context
    int font_height = 0;  // e, text height of font kind 0
    int mode = view_mode::items;  // te::view_mode
    bool full_screen = false;      // the browsing state's full-screen flag
    bool show_nav_bar = true;      // setting "show_nav_bar"
    bool show_media_tools = true;  // setting "show_media_tools"
    bool view_uses_render = true;  // the active view draws in the render window
    // Toolbar extents: the largest right and bottom edge of their buttons.
    pix::sizei browse_toolbar;
    pix::sizei folder_toolbar;
    pix::sizei media_toolbar;
    pix::sizei view_toolbar;
};

struct placed_child {
    pix::recti rect;
    bool shown = false;
    friend bool operator==(const placed_child&, const placed_child&) = default;
};

struct frame_layout {
    placed_child browse_toolbar;
    placed_child search;
    placed_child folder_toolbar;
    placed_child logo;
    placed_child navigation;
    placed_child status_bar;
    placed_child render;
    placed_child media_toolbar;
    placed_child view_toolbar;
    placed_child edit_panel;
    int panel_width = 0;       // N: W / 3 within 64 .. 180
    int edit_panel_width = 0;  // P: 400 below W = 1604, else W / 4
    friend bool operator==(const frame_layout&, const frame_layout&) = default;
};

// The height of the top strip (toolbars, search box, logo) when it shows.
inline constexpr int top_strip_height = 50;

// The navigation panel's width for a client width: W / 3 within 64 .. 180.
int navigation_panel_width(int client_width);

// The edit panel's width for a client width: 400 while W < 1604, else W / 4.
int edit_panel_width(int client_width);

// The place and visibility of every child for `in`. The items view's view
// toolbar goes right of the media toolbar when it clears it, else on a row
// of its own above it (the render window shortened by that row). In full-screen media
// display the strips and the panel hide (the bottom strip stays while
// "show_media_tools" is on) and the media toolbar is centred with an offset
// of N / 2 to the left, N taken from W although the panel is hidden.
frame_layout lay_out_frame(const frame_layout_input& in);

}  // namespace te
