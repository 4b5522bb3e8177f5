#include "views/items_tooltip.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "foundation/arithmetic.h"
#include "media/codecs.h"
#include "render/icon_numbers.h"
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

constexpr int strip_picture_side = 64;

// The picture of the item beside the strip at the content height the
// pointer's y stands for, else of the first item of `group` with one;
// invalid when neither has a picture that decodes.
pix::surface strip_picture(const items_layout& layout, const item_set* shown, const item_break& group,
                           pix::sizei view, int y)
{
    std::shared_ptr<drawable_item> item;
    if (shown) {
        item = shown->item_at({layout.area().split + 64, mul_div(y, layout.content_height(), view.cy)});
        if (item && !item->thumbnail.is_complete())
            item.reset();
    }
    for (std::size_t i = 0; !item && i < group.items.size(); ++i)
        if (group.items[i]->thumbnail.is_complete())
            item = group.items[i];
    if (!item)
        return {};
    pix::codecs decoder;
    return decoder.decode_surface_from_image(item->thumbnail, {strip_picture_side, strip_picture_side});
}

// The strip: the picture beside it and the titles of the group whose
// top, mapped onto the strip, is nearest to the pointer's y.
void strip_tooltip(view_tooltip& tip, const items_layout& layout, const items_tooltip_facts& facts, pix::pointi p)
{
    const pix::sizei view = facts.view;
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
    if (const pix::surface picture = strip_picture(layout, facts.shown, *nearest->group, view, p.y); picture.is_valid())
        tip.elements.add_surface(picture, ui::break_after, strip_picture_side);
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

void fill_items_tooltip(view_tooltip& tip, const items_layout& layout, const items_tooltip_facts& facts, pix::pointi p)
{
    const pix::sizei view = facts.view;
    if (p.x < 0 || p.y < 0 || p.x > view.cx || p.y > view.cy)
        return;
    if (facts.zoom) {
        tip.elements.add_icon(icon::zoom, /*small=*/true, 0);
        tip.elements.add_text(zoom_hint_text, 0, 4, 0);
        tip.anchor = tip.hot = *facts.zoom;
        return;
    }
    const bool on_strip = facts.strip_dragging || over_scroll_strip(p.x, view.cx);
    if (on_strip && layout.needs_scroll()) {
        strip_tooltip(tip, layout, facts, p);
        return;
    }
    const pix::pointi c{p.x, p.y + layout.scroll_y()};
    if (const group_place* place = layout.group_at({double(c.x), double(c.y)}))
        header_tooltip(tip, *place, c, layout.scroll_y());
}

}  // namespace te
