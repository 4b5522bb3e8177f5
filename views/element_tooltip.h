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

// Walks the entries of `elements` that have a tooltip builder, in order.
// The first whose bounds hold `p` (edges included) fills `tip` and gives
// its bounds in `area`: true. When none holds it, `area` is the list's
// bounds shrunk away from every such entry lying wholly left, right, above
// or below `p`: false. Entries without a builder take no part.
[[nodiscard]] bool tooltip_at(ui::ui_elements& elements, ui::ui_elements& tip, pix::pointi p, pix::recti& area);

}  // namespace te
