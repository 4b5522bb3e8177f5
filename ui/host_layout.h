// ui/host_layout.h: the arithmetic of the dialog host, apart from any
// widget so it can be checked without a display: the vertical stack of
// controls, the scroll offset clamp, the horizontal centring, the thin
// scroll bar's thumb and the place of a pop-up on its screen. Pure
// functions, any thread.
#pragma once

#include "media/geometry.h"

#include <functional>
#include <optional>
#include <vector>

namespace ui {

inline constexpr int host_margin = 8;        // around the stack of controls
inline constexpr int host_spacing = 4;       // between two controls
inline constexpr int scroll_strip_width = 24;  // the scroll bar's hit strip

// The stacked controls: the bounds of each visible control (in list
// order, skipping invisible ones), the content height and the widest row.
struct stacked_controls {
    std::vector<pix::recti> bounds;
    int content_height = 0;
    int widest = 0;
};

// Stacks sizes from top to bottom: each visible entry is measured at
// (client width - right reserve - margin) and placed at x = margin, the
// next one spacing below it. The right reserve is the strip width when the
// previous content height exceeded the page, else the margin. An empty
// list gives content height = margin.
stacked_controls stack_controls(int count, const std::function<bool(int)>& visible,
                                const std::function<pix::sizei(int, int)>& measure, int client_width,
                                int previous_content, int page_height);

// The scroll offset `offset` clamped to 0..content - page (0 when the
// content fits).
int clamp_scroll(int offset, int content, int page);

// Half the spare room left of the widest row when it is narrower than the
// client (negative, truncated toward zero), else 0.
int centring_offset(int widest, int client_width);

// The thumb of the scroll bar: empty when the content fits the page; else
// it spans from client width - 4 - thumb width to client width - 4, from
// offset * page / content for page * page / content pixels; the thumb is
// 16 wide while the strip is hot, else 8.
pix::recti scroll_thumb(int offset, int content, int page, int client_width, bool hot);

// Where a pop-up of `size` goes: centred on `reference` (the main window's
// frame when it is shown and not minimised, else the work area), then
// pushed inside `work` right/bottom first, left/top last, so a pop-up
// taller than the work area starts at its top.
pix::recti popup_rect(pix::sizei size, const pix::recti& reference, const pix::recti& work);

}  // namespace ui
