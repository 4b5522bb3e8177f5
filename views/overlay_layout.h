// views/overlay_layout.h: where the media display's pictures, a controls
// bar and the media panel go inside a view area. Two views use it: the
// thumbnail grid over its side panel (items mode: the pictures at the top,
// the panel right below them) and the media view over its whole area
// (media mode: the pictures over the whole area, the panel over them at
// its bottom).
//
// Rules, over an area (L, T, R, B):
//  1. The inner rectangle I is (L + 8, T + 8, R - 4, B - 8); the area is
//     large when I is at least 201 x 201.
//  2. The panel shows only in a large area with a folder or a file
//     selected; it is measured for I's width (half of it in media mode)
//     and I's height. The bar counts only when it is visible and the area
//     is large; its rectangle is set either way.
//  3. The pictures' content rectangle starts under a counted bar and, in
//     items mode, ends above the panel, whose height for this is capped at
//     half of what the bar leaves.
//  4. The panel is centred in I's width; in items mode its top is 8 under
//     the lowest picture (8 when there is none), in media mode it ends at
//     I's bottom with the capped height. Either way a panel that would
//     reach past I's bottom moves up until it ends there (not above I's
//     top), over the pictures.
// Pure arithmetic; the measures come in as functions. Any thread.
#pragma once

#include "media/geometry.h"

#include <functional>
#include <span>

namespace te {

enum class overlay_mode { items = 0, media = 1 };

// What the layout needs to know besides the area.
struct overlay_input {
    overlay_mode mode = overlay_mode::items;
    bool has_selection = false;  // a folder or a file is selected
    bool bar_visible = false;    // the bar's own wish to show
    // The panel's size for an available size; called only when it shows.
    std::function<pix::sizei(pix::sizei)> measure_panel;
    // The bar's height for an available size; empty: no bar (height 0).
    std::function<int(pix::sizei)> measure_bar;
};

// The layout's answer before the pictures are placed.
struct overlay_frame {
    pix::recti inner;          // I
    bool large = false;        // I is at least 201 x 201
    bool panel_shown = false;
    bool bar_shown = false;
    pix::recti bar;            // where the bar goes (also when it is not shown)
    pix::sizei panel_size;     // measured; 0 x 0 when the panel does not show
    int capped_panel_height = 0;
    pix::recti content;        // where the pictures are arranged
};

// Rules 1-3 for `area`.
overlay_frame frame_overlays(const pix::recti& area, const overlay_input& in);

// Rule 4: the panel's rectangle once the pictures stand at `pictures`.
pix::recti panel_rect(const overlay_frame& frame, overlay_mode mode, std::span<const pix::recti> pictures);

}  // namespace te
