// views/element_tooltip.h: which owner-drawn element's tooltip applies at
// a point, and, when none does, the free rectangle around the point where
// none can: while the pointer stays inside it the caller need not ask
// again. User-interface thread only.
#pragma once

#include "media/geometry.h"

namespace ui {
class ui_elements;
}

namespace te {

// Where a tooltip applies: on an element, or in a free rectangle.
struct tooltip_area {
    bool on_element = false;
    pix::recti area;
};

// Walks the entries of `elements` that have a tooltip builder, in order.
// The first whose bounds hold `p` (edges included) fills `tip` and gives
// its bounds, on an element. When none holds it, the area is the list's
// bounds shrunk away from every such entry lying wholly left, right, above
// or below `p`. Entries without a builder take no part.
[[nodiscard]] tooltip_area tooltip_at(const ui::ui_elements& elements, ui::ui_elements& tip, pix::pointi p);

}  // namespace te
