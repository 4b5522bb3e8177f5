// views/view_tooltip.h: the hover tooltip a view gives for a point: its
// elements (texts, icons, pictures) and where the balloon goes: beside
// the anchor, and shown while the pointer stays in the hot rectangle.
// A plain value; user-interface thread only.
#pragma once

#include "media/geometry.h"
#include "ui/ui_elements.h"

namespace te {

struct view_tooltip {
    ui::ui_elements elements;  // empty: no tooltip
    pix::recti anchor;              // view pixels: what the balloon points at
    pix::recti hot;                 // view pixels: the tooltip stays while the pointer is here
    int width = 0;             // the layout width; 0: the frame's default
    bool side = false;         // open beside the anchor (left, else right) instead of above
    int offset = -1;           // the pointer's x from the anchor's left; -1 centred

    bool empty() const { return elements.entries.empty(); }
};

}  // namespace te
