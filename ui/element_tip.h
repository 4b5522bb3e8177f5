// ui/element_tip.h: tooltips built from owner-drawn elements, shown by the
// balloon tip: the tip's elements are laid out at the tooltip width (the
// balloon is never smaller than 80 x 36) and painted into the balloon.
// User-interface thread only.
#pragma once

#include "ui/ui_elements.h"

namespace render {
class bubble_window;
}

namespace ui {

inline constexpr int tip_min_width = 80;
inline constexpr int tip_min_height = 36;

// Measures `tip` at `width`, raises the size to at least 80 x 36 and lays
// the elements out in {0, 0, that size}. Returns the size.
pix::sizei layout_tip(ui_elements& tip, const measure_context& context, int width);

// Shows the laid-out `tip` in `balloon` (its size is tip.bounds'), pointing
// at `anchor` (screen coordinates); `offset` and `side` as
// render::place_balloon takes them. The balloon fades in.
void show_element_tip(render::bubble_window& balloon, const ui_elements& tip, int offset, bool side,
                      const pix::recti& anchor);

}  // namespace ui
