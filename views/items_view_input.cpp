// views/items_view_input.cpp: how the thumbnail grid answers the pointer,
// the keyboard and touch (see items_view.h).
#include "views/items_view.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "foundation/arithmetic.h"
#include "platform/virtual_keys.h"
#include "ui/ui_elements.h"
#include "views/items_input.h"
#include "render/canvas.h"
#include "views/view_tooltip.h"

#include <algorithm>
#include <cstdlib>

namespace te {
namespace {

namespace vk = platform::vk;

bool is_media(const drawable_item& item)
{
    return item.kind == file_kind::photo || item.kind == file_kind::video || item.kind == file_kind::audio;
}

// The index of the first clickable header element of `place` holding the
// content point `c`; -1 when none does.
int clickable_element_at(const group_place& place, pointi c)
{
    const auto& elements = place.group->elements.elements();
    for (std::size_t i = 0; i < elements.size() && i < place.header.bounds.size(); ++i)
        if (elements[i].click && place.header.bounds[i].contains(c))
            return static_cast<int>(i);
    return -1;
}

// The highlight of the clickable header element of `place` under the
// content point `c`: its bounds (which hold 2 pixels around what is
// drawn), kept within the header's text rectangle; empty when none.
recti clickable_element_rect(const group_place& place, pointi c)
{
    const int i = clickable_element_at(place, c);
    if (i < 0)
        return {};
    return ui::intersect(place.header.bounds[static_cast<std::size_t>(i)], place.header_text);
}

// The header elements `from` (texts and icons) appended to `to`.
void append_elements(const ::ui_elements& from, ui::ui_elements& to)
{
    for (const ::ui_element& e : from.elements()) {
        if (e.kind == ::ui_element::type::icon)
            to.add_icon(e.icon, e.small, static_cast<int>(e.flags));
        else
            to.add_text(e.text, e.font_kind, e.alignment, static_cast<int>(e.flags), e.colour);
    }
}

recti shifted_up(const recti& r, int dy)
{
    return {r.left, r.top - dy, r.right, r.bottom - dy};
}

}  // namespace

// ---- Hits.

std::shared_ptr<drawable_item> items_view::item_at(pointi c) const
{
    return m_actions->shown_items().item_at(c);
}

const group_place* items_view::header_at(pointi c) const
{
    return m_layout.group_at({double(c.x), double(c.y)});
}

zoom_view items_view::zoom_view_of() const
{
    return {{m_width, m_height}, {0, 0, split(), m_height}, m_actions->zooming(), m_actions->full_screen()};
}

bool items_view::over_zoom(pointi p) const
{
    const zoom_inset* zoom = m_actions->zoom();
    return zoom && zoom->hit(p, zoom_view_of(), m_actions->zoomed_photo());
}

void items_view::layout_zoom(bool hovered)
{
    if (zoom_inset* zoom = m_actions->zoom())
        zoom->layout(hovered, zoom_view_of(), m_actions->zoomed_photo(), render::animations_enabled);
}

view_tool* items_view::tool_at(pointi p)
{
    press_facts facts;
    facts.point = p;
    facts.on_zoom = over_zoom(p);
    facts.split = split();
    facts.view_width = m_width;
    facts.on_panel = m_indexing && m_bar_shown && m_indexing->hit_test(p);
    const pointi c = content_point(p);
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

bool items_view::click_header(pointi p)
{
    const pointi c = content_point(p);
    const group_place* place = header_at(c);
    if (!place)
        return false;
    if (const int i = clickable_element_at(*place, c); i >= 0) {
        place->group->elements.elements()[static_cast<std::size_t>(i)].click();
        invalidate();
        return true;
    }
    const recti& band = place->header_text;
    if (c.x >= band.left && c.x <= band.right && c.y >= band.top && c.y <= band.bottom)
        m_actions->select_items(place->group->items);
    return false;
}

void items_view::select_with(const std::shared_ptr<drawable_item>& item, key_state keys)
{
    if (item)
        m_actions->select(item, keys.control, keys.shift);
}

int items_view::context_menu_id(pointi p)
{
    if (p.x <= split())
        return 40002;  // the media context menu
    const auto item = item_at(content_point(p));
    if (item && !item->selected)
        m_actions->select(item, false, false);
    return 179;  // the items context menu
}

void items_view::on_double_click(pointi p, key_state)
{
    const auto item = item_at(content_point(p));
    if (!item)
        return;
    if (!item->selected)
        m_actions->select(item, false, false);
    m_actions->open(*item);
}

void items_view::on_xbutton_up(int button, key_state)
{
    if (button == 1 || button == 2)
        (void)m_actions->browse(/*forward=*/button == 2);
}

// ---- Tooltips.

void items_view::tooltip_at(view_tooltip& tip, pointi p)
{
    if (p.x < 0 || p.y < 0 || p.x > m_width || p.y > m_height)
        return;
    const int sy = m_layout.scroll_y();
    const bool on_strip = m_strip_dragging || over_scroll_strip(p.x, m_width);
    if (!on_strip || !m_layout.needs_scroll()) {
        const pointi c = content_point(p);
        const group_place* place = header_at(c);
        if (!place)
            return;
        const auto& elements = place->group->elements.elements();
        for (std::size_t i = 0; i < elements.size() && i < place->header.bounds.size(); ++i) {
            if (elements[i].tooltip && place->header.bounds[i].contains(c)) {
                ::ui_elements built;
                elements[i].tooltip(built);
                append_elements(built, tip.elements);
                tip.anchor = tip.hot = shifted_up(place->header.bounds[i], sy);
                return;
            }
        }
        tip.elements.add_text("Click to select items", 0, 4, ui::break_after);
        tip.elements.add_text(place->group->summary.to_string(), 0, 4, 0);
        tip.anchor = tip.hot = shifted_up(place->header_text, sy);
        return;
    }
    // The strip: the group whose top, mapped onto the strip, is nearest.
    const int content = std::max(1, m_layout.content_height());
    const group_place* nearest = nullptr;
    int best = 0;
    for (const group_place& place : m_layout.groups()) {
        const int d = std::abs(mul_div(place.bounds.top, m_height, content) - p.y);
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
    tip.anchor = {m_width - 24, p.y, m_width, p.y + 16};
    tip.hot = {m_width - 24, p.y - 1, m_width, p.y + 1};
    tip.width = 200;
    tip.side = true;
}

// ---- Scrolling, the thumbnail size and the border.

void items_view::on_mouse_wheel(pointi, int delta, key_state keys)
{
    if (!keys.control) {
        scroll_to(m_layout.scroll_y() - delta);
        return;
    }
    items_view_settings changed = m_settings;
    changed.items_scale = wheel_items_scale(m_settings.items_scale, delta);
    if (changed.items_scale == m_settings.items_scale)
        return;
    set_settings(changed);
    m_actions->store_grid_settings(changed.items_scale, changed.item_splitter);
}

void items_view::scroll_by_strip(int y)
{
    scroll_to(strip_scroll(y, m_layout.content_height(), m_height));
}

void items_view::set_splitter(int x)
{
    if (m_width <= 0)
        return;
    items_view_settings changed = m_settings;
    changed.item_splitter = border_setting(border_for_pointer(x, m_width), m_width);
    if (changed.item_splitter == m_settings.item_splitter)
        return;
    set_settings(changed);
    m_actions->store_grid_settings(changed.items_scale, changed.item_splitter);
}

// ---- Hover.

void items_view::update_marks()
{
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

void items_view::update_hover(pointi p)
{
    const bool on_zoom = over_zoom(p);
    layout_zoom(on_zoom);
    const bool over_strip = over_scroll_strip(p.x, m_width);
    const bool on_border = over_splitter(p.x, split());
    if (over_strip != m_over_strip || on_border != m_over_splitter) {
        if ((over_strip && !m_over_strip) || (on_border && !m_over_splitter))
            host().aim_fade(view_fade::hover, 255);
        m_over_strip = over_strip;
        m_over_splitter = on_border;
        update_marks();
    }
    const bool in_zone = on_zoom || over_strip || on_border;
    if (m_indexing)
        m_indexing->hover(p, in_zone || !m_bar_shown);
    std::shared_ptr<drawable_item> item;
    std::shared_ptr<item_break> group;
    recti element;
    if (!in_zone) {
        const pointi c = content_point(p);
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
    if (item != m_hover)
        set_hover(std::move(item));
}

void items_view::on_mouse_move(pointi p, key_state)
{
    m_pointer = p;
    update_hover(p);
}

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

void items_view::on_pan_begin(pointi)
{
    m_pan_scroll = m_layout.scroll_y();
    m_pan_zoom_point = m_actions->zoom_point();
}

void items_view::on_pan(pointi start, pointi current)
{
    const int dx = start.x - current.x;
    const int dy = start.y - current.y;
    if (start.x > split()) {
        scroll_to(m_pan_scroll + dy);
        return;
    }
    if (start.x == split() || !can_zoom(zoom_view_of(), m_actions->zoomed_photo()))
        return;
    if (!m_actions->zooming()) {
        m_actions->set_zooming(true);
        if (zoom_inset* zoom = m_actions->zoom())
            zoom->show_zooming(zoom_place(zoom_view_of(), m_actions->zoomed_photo().pixel_size),
                               render::animations_enabled);
    }
    m_actions->set_zoom_point({m_pan_zoom_point.x - dx, m_pan_zoom_point.y - dy});
}

void items_view::on_pan_end(pointi start, pointi current)
{
    on_pan(start, current);
    if (m_actions->zooming())
        m_actions->set_zooming(false);
}

// ---- Keys.

bool items_view::on_key_down(int key, key_state keys)
{
    switch (key) {
    case vk::enter:
        if (keys.control || keys.shift)
            return false;
        press_enter();
        return true;
    case vk::page_up:
    case vk::page_down:
        m_actions->stop_slideshow();
        select_page(key == vk::page_up ? -m_height : m_height, keys);
        return true;
    case vk::end:
    case vk::home: select_end(key == vk::end, keys); return true;
    case vk::left:
    case vk::right: select_step(key == vk::right, keys); return true;
    case vk::up:
    case vk::down: select_vertical(key == vk::up, keys); return true;
    default: return false;
    }
}

void items_view::press_enter()
{
    auto item = m_actions->focused_item();
    if (!item)
        item = m_actions->displayed_item();
    if (!item)
        return;
    if (is_media(*item)) {
        m_actions->toggle_play();
        return;
    }
    if (!item->selected)
        m_actions->select(item, false, false);
    m_actions->open(*item);
}

void items_view::select_step(bool forward, key_state keys)
{
    const item_set& shown = m_actions->shown_items();
    if (shown.folders.empty() && shown.files.empty())
        return;
    m_actions->stop_slideshow();
    const auto focus = m_actions->focused_item();
    select_with(m_actions->next_item(focus.get(), forward), keys);
}

void items_view::select_vertical(bool up, key_state keys)
{
    const auto focus = m_actions->focused_item();
    if (!focus) {
        select_step(!up, keys);
        return;
    }
    const recti from = focus->place.rounded();
    const item_set& shown = m_actions->shown_items();
    auto found = up ? item_above(shown, from) : item_below(shown, from);
    if (!found) {
        select_step(!up, keys);
        return;
    }
    m_actions->stop_slideshow();
    select_with(found, keys);
}

void items_view::select_page(int delta, key_state keys)
{
    const auto focus = m_actions->focused_item();
    pointi reference;
    if (focus) {
        const recti r = focus->place.rounded();
        reference = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
        reference = {(m_width + std::min(m_width - 64, split()) - 4) / 2, m_height / 2 + m_layout.scroll_y()};
    }
    reference.y += delta;
    select_with(m_actions->shown_items().nearest_item(reference, focus.get()), keys);
}

void items_view::select_end(bool last, key_state keys)
{
    std::shared_ptr<drawable_item> target;
    for (const group_place& place : m_layout.groups()) {
        const auto& items = place.group->items;
        if (items.empty())
            continue;
        target = last ? items.back() : items.front();
        if (!last)
            break;
    }
    select_with(target, keys);
    m_actions->stop_slideshow();
    scroll_focused_into_view();
}

void items_view::scroll_focused_into_view()
{
    if (const auto focus = m_actions->focused_item())
        scroll_into_view(*focus);
}

}  // namespace te
