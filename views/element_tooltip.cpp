/*
 * Walks the entries once: the first one with a tooltip under the point answers at once, and each
 * one passed over trims the free rectangle that is returned when none holds it.
 */
#include "views/element_tooltip.h"

#include "ui/ui_elements.h"

#include <algorithm>

namespace te {
namespace {

// `free` no longer reaching towards `r`, which does not hold `p`.
void shrink_away(pix::recti& free, const pix::recti& r, pix::pointi p)
{
    // The sides are tested separately, so an element diagonal to p trims two: for p (50, 50), one
    // ending at right 40, bottom 30 raises free.left to 40 and free.top to 30.
    if (r.right < p.x)
        free.left = std::max(free.left, r.right);
    if (p.x < r.left)
        free.right = std::min(free.right, r.left);
    if (r.bottom < p.y)
        free.top = std::max(free.top, r.bottom);
    if (p.y < r.top)
        free.bottom = std::min(free.bottom, r.top);
}

}  // namespace

tooltip_area tooltip_at(const ui::ui_elements& elements, ui::ui_elements& tip, pix::pointi p)
{
    pix::recti free = elements.bounds;
    for (const ui::ui_element& e : elements.entries) {
        if (!e.tooltip)
            continue;
        if (e.bounds.contains(p)) {
            pix::recti anchor = e.bounds;
            // The builder works on the copy `anchor`; the area returned is the element's own
            // bounds.
            e.tooltip(tip, anchor);
            return {true, e.bounds};
        }
        shrink_away(free, e.bounds, p);
    }
    return {false, free};
}

}  // namespace te
