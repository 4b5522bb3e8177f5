// views/items_tooltip.h: the thumbnail grid's hover tooltips. On the zoom
// inset of a photo that can be zoomed: how to zoom it; on a group header:
// the element's own tooltip, else "Click to select items" with the group's
// counts; on the scroll strip of a scrolling grid (or while it is dragged):
// the picture of the item at that height (else the group's first picture)
// and the titles of the group whose top lies nearest on the strip, the
// balloon opening to the left. User-interface thread only.
#pragma once

#include "media/geometry.h"

#include <optional>

namespace te {

class item_set;
class items_layout;
struct view_tooltip;

// What the tooltips read beside the layout.
struct items_tooltip_facts {
    pix::sizei view;                 // the view's size
    bool strip_dragging = false;     // the scroll tool holds the pointer
    std::optional<pix::recti> zoom;  // the inset's place when the pointer lies on it
                                     // and the shown photo can be zoomed
    const item_set* shown = nullptr; // the shown items, for the strip's picture; null: none
};

// The zoom inset's hint, pointing at `inset`.
inline constexpr char zoom_hint_text[] = "Hold down left mouse button to zoom into shown photo 100%.";

// Fills `tip` for the view point `p` over `layout`. Nothing for a point
// outside the view or over none of the inset, a header and the strip.
void fill_items_tooltip(view_tooltip& tip, const items_layout& layout, const items_tooltip_facts& facts, pix::pointi p);

}  // namespace te
