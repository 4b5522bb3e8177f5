// views/overlay_layout.cpp: the overlay frame and the panel's place.
#include "views/overlay_layout.h"

#include <algorithm>

namespace te {

namespace {

constexpr int large_side = 201;  // the smallest inner side that shows a panel or bar
constexpr int overlay_layout_gap = 8;

}  // namespace

overlay_frame frame_overlays(const pix::recti& area, const overlay_input& in)
{
    overlay_frame out;
    out.inner = {area.left + 8, area.top + 8, area.right - 4, area.bottom - 8};
    const int w = out.inner.width();
    const int h = out.inner.height();
    out.large = w >= large_side && h >= large_side;
    out.panel_shown = in.has_selection && out.large;
    out.bar_shown = in.bar_visible && out.large;
    if (out.panel_shown && in.measure_panel)
        out.panel_size = in.measure_panel({in.mode == overlay_mode::items ? w : w / 2, h});
    const int bar_height = in.measure_bar ? in.measure_bar({w, h}) : 0;
    out.bar = {out.inner.left, out.inner.top, out.inner.right, out.inner.top + bar_height};
    const int bar_taken = out.bar_shown ? bar_height : 0;
    out.capped_panel_height = std::min(out.panel_size.cy, (h - bar_taken) / 2);
    out.content = {out.inner.left, out.inner.top + bar_taken, out.inner.right,
                   out.inner.bottom - (in.mode == overlay_mode::items ? out.capped_panel_height : 0)};
    return out;
}

pix::recti panel_rect(const overlay_frame& frame, overlay_mode mode, std::span<const pix::recti> pictures)
{
    const int width = frame.panel_size.cx;
    const int left = (frame.inner.left + frame.inner.right) / 2 - width / 2;
    int top = frame.inner.bottom - frame.capped_panel_height;
    if (mode == overlay_mode::items) {
        top = overlay_layout_gap;
        if (!pictures.empty()) {
            int lowest = pictures.front().bottom;
            for (const pix::recti& r : pictures)
                lowest = std::max(lowest, r.bottom);
            top = lowest + overlay_layout_gap;
        }
    }
    // A panel taller than the room under the pictures (a long title on a
    // small window) moves up over them rather than past the area's bottom,
    // where its last lines would be cut off.
    top = std::max(frame.inner.top, std::min(top, frame.inner.bottom - frame.panel_size.cy));
    return {left, top, left + width, top + frame.panel_size.cy};
}

}  // namespace te
