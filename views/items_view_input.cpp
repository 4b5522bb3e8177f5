// views/items_view_input.cpp: how the thumbnail grid answers the pointer,
// the keyboard and touch (see items_view.h).
#include "views/items_view.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "foundation/arithmetic.h"
#include "render/canvas.h"
#include "views/items_keys.h"
#include "views/items_tooltip.h"
#include "views/items_input.h"
#include "views/media_control.h"
#include "views/view_tooltip.h"

#include <algorithm>

namespace te {
namespace {

// The index of the first clickable header element of `place` holding the
// content point `c`; -1 when none does.
int clickable_element_at(const group_place& place, pix::pointi c)
{
    // The loop ends at the shorter of the two lists, so an element that has no bounds yet can't be
    // hit. Elements without a click action are passed over even when they hold the point.
    const auto& elements = place.group->elements.elements();
    for (std::size_t i = 0; i < elements.size() && i < place.header.bounds.size(); ++i)
        if (elements[i].click && place.header.bounds[i].contains(c))
            return static_cast<int>(i);
    return -1;
}

// The highlight of the clickable header element of `place` under the
// content point `c`: its bounds (which hold 2 pixels around what is
// drawn), kept within the header's text rectangle; empty when none.
pix::recti clickable_element_rect(const group_place& place, pix::pointi c)
{
    const int i = clickable_element_at(place, c);
    if (i < 0)
        return {};
    return ui::intersect(place.header.bounds[static_cast<std::size_t>(i)], place.header_text);
}

}  // namespace

// ---- Hits.

std::shared_ptr<drawable_item> items_view::item_at(pix::pointi c) const
{
    return m_actions->shown_items().item_at(c);
}

const group_place* items_view::header_at(pix::pointi c) const
{
    return m_layout.group_at({double(c.x), double(c.y)});
}

// Built anew on each call, so that the hit test, the inset's layout and the pan all work with the
// current size, border and zoom state. The media area handed over runs from the left edge to
// split(), over the full height.
zoom_view items_view::zoom_view_of() const
{
    return {{m_width, m_height}, {0, 0, split(), m_height}, m_actions->zooming(), m_actions->full_screen()};
}

// False when there is no zoom inset; callers need no null test of their own.
bool items_view::over_zoom(pix::pointi p) const
{
    const zoom_inset* zoom = m_actions->zoom();
    return zoom && zoom->hit(p, zoom_view_of(), m_actions->zoomed_photo());
}

void items_view::layout_zoom(bool hovered)
{
    if (zoom_inset* zoom = m_actions->zoom())
        zoom->layout(hovered, zoom_view_of(), m_actions->zoomed_photo(), m_host.animates());
}

// Picks the tool for a press at `p` by collecting facts about the point and leaving the choice to
// choose_tool. Null means that no tool takes the press.
view_tool* items_view::tool_at(pix::pointi p)
{
    press_facts facts;
    facts.point = p;
    facts.on_zoom = over_zoom(p);
    facts.split = split();
    facts.view_width = m_width;
    facts.on_panel = m_side.hit_test(p, split());
    // The scrubber bar is asked before choose_tool, so a press on it gets the bar's own tool
    // whatever the other facts say.
    if (view_tool* scrubber = m_side.scrubber_at(p, split()))
        return scrubber;
    const pix::pointi c = content_point(p);
    // Headers count only right of the border. One counts when it has a clickable element under the
    // point or when its group has items, which are the two cases click_header can act on.
    if (p.x > facts.split) {
        if (const group_place* place = header_at(c))
            facts.on_header = clickable_element_at(*place, c) >= 0 || !place->group->items.empty();
    }
    switch (choose_tool(facts)) {
    case items_tool::zoom: return &m_zoom_tool;
    case items_tool::splitter: return &m_splitter_tool;
    case items_tool::scroll: return &m_scroll_tool;
    case items_tool::button: return &m_button_tool;
    case items_tool::drag: return &m_drag_tool;
    default: return nullptr;
    }
}

// Returns true only when an element's action ran. Selecting the group's items returns false, just
// as a miss does, so the result doesn't tell whether the selection changed.
bool items_view::click_header(pix::pointi p)
{
    const pix::pointi c = content_point(p);
    const group_place* place = header_at(c);
    if (!place)
        return false;
    if (const int i = clickable_element_at(*place, c); i >= 0) {
        place->group->elements.elements()[static_cast<std::size_t>(i)].click();
        invalidate();
        return true;
    }
    const pix::recti& band = place->header_text;
    // All four edges belong to the band: with one from x = 10 to x = 50, a click at 50 still
    // selects the group's items.
    if (c.x >= band.left && c.x <= band.right && c.y >= band.top && c.y <= band.bottom)
        m_actions->select_items(place->group->items);
    return false;
}

void items_view::select_with(const std::shared_ptr<drawable_item>& item, key_state keys)
{
    if (item)
        m_actions->select(item, keys.control, keys.shift);
}

// Returns the id of the menu for `p`, and may change the selection on the way. A point exactly on
// the border counts as the media side.
int items_view::context_menu_id(pix::pointi p)
{
    if (p.x <= split())
        return 40002;  // the media context menu
    const auto item = item_at(content_point(p));
    // An unselected item is selected first, as by a click without control or shift. One that is
    // already selected is left alone, so that a selection of several items survives the right
    // click.
    if (item && !item->selected)
        m_actions->select(item, false, false);
    return 179;  // the items context menu
}

// The item is selected before it is opened. The local shared pointer keeps it alive through both
// calls, even if selecting changes the shown items.
void items_view::on_double_click(pix::pointi p, key_state)
{
    const auto item = item_at(content_point(p));
    if (!item)
        return;
    if (!item->selected)
        m_actions->select(item, false, false);
    m_actions->open(*item);
}

// Button 1 browses back and button 2 forward; other buttons do nothing. Whether there was anywhere
// to go is ignored.
void items_view::on_xbutton_up(int button, key_state)
{
    if (button == 1 || button == 2)
        (void)m_actions->browse(/*forward=*/button == 2);
}

// ---- Tooltips.

void items_view::tooltip_at(view_tooltip& tip, pix::pointi p)
{
    items_tooltip_facts facts;
    facts.view = {m_width, m_height};
    facts.strip_dragging = m_strip_dragging;
    facts.shown = &m_actions->shown_items();
    // Over the zoom inset the side panel isn't asked. Elsewhere it comes first, and the grid fills
    // the tooltip only if the panel left it empty.
    if (over_zoom(p)) {
        facts.zoom = zoom_place(zoom_view_of(), m_actions->zoomed_photo().pixel_size);
    } else {
        m_side.tooltip_at(tip, p, split());
        if (!tip.empty())
            return;  // the side panel's
    }
    fill_items_tooltip(tip, m_layout, facts, p);
}

// ---- Scrolling, the thumbnail size and the border.

void items_view::on_mouse_wheel(pix::pointi, int delta, key_state keys)
{
    // Without control the wheel scrolls, and a positive delta moves towards the top: from 500, a
    // delta of 120 gives 380. With control it changes the thumbnail size instead.
    if (!keys.control) {
        scroll_to(m_layout.scroll_y() - delta);
        return;
    }
    items_view_settings changed = m_settings;
    changed.items_scale = wheel_items_scale(m_settings.items_scale, delta);
    // A step that leaves the scale as it was ends here, so nothing is applied or stored for it.
    if (changed.items_scale == m_settings.items_scale)
        return;
    set_settings(changed);
    m_actions->store_items_settings(changed.items_scale, changed.item_splitter);
}

void items_view::scroll_by_strip(int y)
{
    scroll_to(strip_scroll(y, m_layout.content_height(), m_height));
}

// The pointer's `x` becomes a border position and then the setting that is kept, both worked out
// against the view's width; hence the return while there is no width. A drag that leaves the
// setting unchanged stores nothing.
void items_view::set_splitter(int x)
{
    if (m_width <= 0)
        return;
    items_view_settings changed = m_settings;
    changed.item_splitter = border_setting(border_for_pointer(x, m_width), m_width);
    if (changed.item_splitter == m_settings.item_splitter)
        return;
    set_settings(changed);
    m_actions->store_items_settings(changed.items_scale, changed.item_splitter);
}

// ---- Hover.

void items_view::update_marks()
{
    // The methods here that change one of these four flags call this afterwards, so that the marks
    // drawn follow them.
    set_pointer_marks(m_over_strip, m_strip_dragging, m_over_splitter, m_splitter_captured);
}

void items_view::set_strip_dragging(bool dragging)
{
    m_strip_dragging = dragging;
    update_marks();
}

void items_view::set_splitter_captured(bool captured)
{
    m_splitter_captured = captured;
    update_marks();
}

// Works out afresh what lies under the pointer, then compares each part with what is kept and acts
// only on differences. The zoom inset, the scroll strip and the border come first: on them the
// item, group and element stay empty, which clears any earlier highlight further down.
void items_view::update_hover(pix::pointi p)
{
    const bool on_zoom = over_zoom(p);
    layout_zoom(on_zoom);
    const bool over_strip = over_scroll_strip(p.x, m_width);
    const bool on_border = over_splitter(p.x, split());
    if (over_strip != m_over_strip || on_border != m_over_splitter) {
        // The fade starts only on entering the strip or the border. Leaving them just updates the
        // marks.
        if ((over_strip && !m_over_strip) || (on_border && !m_over_splitter))
            host().aim_fade(view_fade::hover, 255);
        m_over_strip = over_strip;
        m_over_splitter = on_border;
        update_marks();
    }
    const bool in_zone = on_zoom || over_strip || on_border;
    m_side.hover(p, split(), in_zone, on_zoom);
    std::shared_ptr<drawable_item> item;
    std::shared_ptr<item_break> group;
    pix::recti element;
    if (!in_zone) {
        const pix::pointi c = content_point(p);
        if (const group_place* place = header_at(c)) {
            group = place->group;  // on a header band no item is enlarged
            element = clickable_element_rect(*place, c);
        } else {
            item = item_at(c);
        }
    }
    if (element != m_hovered_element) {
        m_hovered_element = element;
        if (!element.is_empty())
            host().aim_fade(view_fade::hover, 255);
        invalidate();
    }
    if (group != m_hovered_group)
        set_hovered_group(std::move(group));
    // The preview decoder is let go only when the pointer moves to no item at all; going straight
    // from one item to another keeps it.
    if (item != m_hover) {
        if (!item)
            m_actions->release_preview_decoder();
        set_hover(std::move(item));
    }
    // Along a local video's cell its thumbnail shows the frame under the
    // pointer (the actions ask only for local videos).
    if (m_hover && m_hover->kind == file_kind::video) {
        const pix::pointi c = content_point(p);
        const pix::recti r = m_hover->place.rounded();
        if (r.contains(c))
            m_actions->preview_hover(m_hover, c.x - r.left, r.width());
    }
}

void items_view::on_mouse_move(pix::pointi p, key_state)
{
    m_pointer = p;
    update_hover(p);
}

// Acts only on a press inside the media rectangle while a video or audio item is displayed; other
// kinds ignore it.
void items_view::on_mouse_down(pix::pointi p, key_state)
{
    const auto shown = m_actions->displayed_item();
    if (!shown || (shown->kind != file_kind::video && shown->kind != file_kind::audio) ||
        !m_actions->media_rect().contains(p))
        return;
    if (m_actions->playing())
        m_actions->stop_playing();
    else
        m_actions->toggle_play();
}

// There is no point to pass to update_hover here, so each kept hover state is cleared on its own.
void items_view::on_mouse_leave()
{
    m_pointer.reset();
    layout_zoom(false);
    if (m_over_strip || m_over_splitter) {
        m_over_strip = false;
        m_over_splitter = false;
        update_marks();
    }
    m_hovered_element = {};
    if (m_hovered_group)
        set_hovered_group(nullptr);
    if (m_hover)
        set_hover(nullptr);
}

// ---- Touch.

void items_view::on_pan_begin(pix::pointi)
{
    // on_pan measures from these two values and the pan's start, not from its own last result, so
    // repeated calls don't add up.
    m_pan_scroll = m_layout.scroll_y();
    m_pan_zoom_point = m_actions->zoom_point();
}

void items_view::on_pan(pix::pointi start, pix::pointi current)
{
    const int dx = start.x - current.x;
    const int dy = start.y - current.y;
    // Where the pan started decides what it moves, even if the finger crosses the border later.
    // Moving up from 300 to 250 gives dy = 50, so a grid that stood at 400 scrolls to 450.
    if (start.x > split()) {
        scroll_to(m_pan_scroll + dy);
        return;
    }
    if (start.x == split() || !can_zoom(zoom_view_of(), m_actions->zoomed_photo()))
        return;
    // Only the first step of a pan turns zooming on and shows the inset; later steps just move the
    // zoom point.
    if (!m_actions->zooming()) {
        m_actions->set_zooming(true);
        if (zoom_inset* zoom = m_actions->zoom())
            zoom->show_zooming(zoom_place(zoom_view_of(), m_actions->zoomed_photo().pixel_size),
                               m_host.animates());
    }
    // Subtracting the differences moves the zoom point with the finger: from x = 100 to 130, dx is
    // -30 and the point goes 30 to the right.
    m_actions->set_zoom_point({m_pan_zoom_point.x - dx, m_pan_zoom_point.y - dy});
}

void items_view::on_pan_end(pix::pointi start, pix::pointi current)
{
    // The last position is applied before zooming ends. In the other order on_pan would turn
    // zooming on again.
    on_pan(start, current);
    if (m_actions->zooming())
        m_actions->set_zooming(false);
}

// ---- Keys.

bool items_view::on_key_down(int key, key_state keys)
{
    // The key's work is done on the actions; the view only does the scrolling that the result asks
    // for. The key counts as handled unless the result is `ignored`.
    const items_key_result result = items_key_down(*m_actions, {m_layout, {m_width, m_height}, split()}, key, keys);
    if (result == items_key_result::handled_show_focus)
        scroll_focused_into_view();
    if (result == items_key_result::handled_show_top)
        scroll_focused_group_into_view();
    return result != items_key_result::ignored;
}

void items_view::scroll_focused_group_into_view()
{
    const auto focus = m_actions->focused_item();
    if (!focus)
        return;
    item_cell* cell = nullptr;
    // The smaller of the two positions wins, so the group's top is never scrolled off above the
    // view. If showing the cell needs 900 but the group starts at 640, the grid goes to 640 less
    // the margin.
    if (const group_place* place = m_layout.place_of(*focus, cell))
        scroll_to(std::min(m_layout.scroll_to_show(cell->bounds), place->bounds.top - grid_margin));
}

void items_view::scroll_focused_into_view()
{
    if (const auto focus = m_actions->focused_item())
        scroll_into_view(*focus);
}

// ---- Drops.

int items_view::drag_enter(const QMimeData& data, key_state keys, pix::pointi p, int)
{
    const int effect = m_drop.enter(data, keys, p, m_height);
    // The overlays are laid out again only for a drag that can be dropped here.
    if (effect != drop_none)
        follow_drag();
    return effect;
}

int items_view::drag_over(key_state keys, pix::pointi p, int)
{
    const int effect = m_drop.over(keys, p, m_height);
    if (effect != drop_none)
        follow_drag();
    return effect;
}

void items_view::drag_leave()
{
    m_drop.leave();
    // Done without looking at an effect, since the drag is over and the overlays must reflect
    // that; drop does the same.
    follow_drag();
}

int items_view::drop(const QMimeData& data, key_state, pix::pointi p, int)
{
    const int effect = m_drop.drop(data, p);
    follow_drag();
    return effect;
}

void items_view::follow_drag()
{
    layout_overlays();
    invalidate();
}

}  // namespace te
