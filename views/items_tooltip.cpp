#include "views/items_tooltip.h"

#include "catalogue/item_break.h"
#include "foundation/arithmetic.h"
#include "views/items_input.h"
#include "views/items_layout.h"
#include "views/view_tooltip.h"

#include <cstdlib>

namespace te {
namespace {

pix::recti shifted_up(const pix::recti& r, int dy)
{
    return {r.left, r.top - dy, r.right, r.bottom - dy};
}

// The header elements `from` (texts and icons) appended to `to`.
void append_elements(const te::header_elements& from, ui::ui_elements& to)
{
    for (const te::header_element& e : from.elements()) {
        if (e.kind == te::header_element::type::icon)
            to.add_icon(e.icon, e.small, static_cast<int>(e.flags));
        else
            to.add_text(e.text, e.font_kind, e.alignment, static_cast<int>(e.flags), e.colour);
    }
}

// The header under the content point `c`: an element's own tooltip, else
// the group's counts.
void header_tooltip(view_tooltip& tip, const group_place& place, pix::pointi c, int scroll_y)
{
    const auto& elements = place.group->elements.elements();
    for (std::size_t i = 0; i < elements.size() && i < place.header.bounds.size(); ++i) {
        if (elements[i].tooltip && place.header.bounds[i].contains(c)) {
            te::header_elements built;
            elements[i].tooltip(built);
            append_elements(built, tip.elements);
            tip.anchor = tip.hot = shifted_up(place.header.bounds[i], scroll_y);
            return;
        }
    }
    tip.elements.add_text("Click to select items", 0, 4, ui::break_after);
    tip.elements.add_text(place.group->summary.to_string(), 0, 4, 0);
    tip.anchor = tip.hot = shifted_up(place.header_text, scroll_y);
}

// The strip: the titles of the group whose top, mapped onto the strip, is
// nearest to the pointer's y.
void strip_tooltip(view_tooltip& tip, const items_layout& layout, pix::sizei view, pix::pointi p)
{
    const int content = std::max(1, layout.content_height());
    const group_place* nearest = nullptr;
    int best = 0;
    for (const group_place& place : layout.groups()) {
        const int d = std::abs(mul_div(place.bounds.top, view.cy, content) - p.y);
        if (!nearest || d < best) {
            nearest = &place;
            best = d;
        }
    }
    if (!nearest)
        return;
    for (const std::string& title : nearest->group->titles)
        tip.elements.add_text(title, 0, 4, ui::break_after);
    if (tip.empty())
        return;
    tip.anchor = {view.cx - 24, p.y, view.cx, p.y + 16};
    tip.hot = {view.cx - 24, p.y - 1, view.cx, p.y + 1};
    tip.width = 200;
    tip.side = true;
}

}  // namespace

void fill_items_tooltip(view_tooltip& tip, const items_layout& layout, pix::sizei view, pix::pointi p,
                        bool strip_dragging)
{
    if (p.x < 0 || p.y < 0 || p.x > view.cx || p.y > view.cy)
        return;
    const bool on_strip = strip_dragging || over_scroll_strip(p.x, view.cx);
    if (on_strip && layout.needs_scroll()) {
        strip_tooltip(tip, layout, view, p);
        return;
    }
    const pix::pointi c{p.x, p.y + layout.scroll_y()};
    if (const group_place* place = layout.group_at({double(c.x), double(c.y)}))
        header_tooltip(tip, *place, c, layout.scroll_y());
}

}  // namespace te
