// views/items_tooltip.h: the thumbnail grid's hover tooltips. On a group
// header: the element's own tooltip, else "Click to select items" with the
// group's counts; on the scroll strip of a scrolling grid (or while it is
// dragged): the titles of the group whose top lies nearest on the strip,
// the balloon opening to the left. Reads only the layout. User-interface
// thread only.
#pragma once

#include "media/geometry.h"

namespace te {

class items_layout;
struct view_tooltip;

// Fills `tip` for the view point `p` of a view of `view` size over
// `layout`; `strip_dragging` while the scroll tool holds the pointer.
// Nothing for a point outside the view or over neither.
void fill_items_tooltip(view_tooltip& tip, const items_layout& layout, pix::sizei view, pix::pointi p,
                        bool strip_dragging);

}  // namespace te
