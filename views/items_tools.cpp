/*
 * Turns a left-button press, its moves and its release into changes of the grid's selection,
 * scroll position, border or zoom. begin() records what the later calls need, drag() applies the
 * pointer as it moves, and end() or cancel() drops the held state. The border and zoom tools add
 * one to the frame's drag count in begin() and take it off in end() or cancel(), so each press
 * must finish with exactly one of the two.
 */
#include "views/items_tools.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_set.h"
#include "catalogue/file_item.h"
#include "ui/item_data_object.h"
#include "views/items_actions.h"
#include "views/items_view.h"
#include "views/zoom_inset.h"
#include "foundation/arithmetic.h"
#include "render/canvas.h"

#include <QMimeData>

namespace te {

// ---- Drag: select on release, or drag the selection out.

void items_drag_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    m_dragging = false;
    m_dropped = false;
    m_keys = keys;
    // Held in content coordinates, so the pressed item stays the same if the grid scrolls during
    // the press.
    m_start = m_view.content_point(p);
}

void items_drag_tool::drag(pix::pointi p)
{
    m_current = p;
    if (m_dragging)
        return;
    const auto pressed = m_view.item_at(m_start);
    if (m_view.item_at(m_view.content_point(p)) == pressed)
        return;  // still on the pressed item (or on no item at all)
    // Done before the selection is collected below. A pressed item that is already selected leaves
    // the selection alone, so pressing one of five selected photos drags all five.
    if (pressed && !pressed->selected)
        m_target.select_with(pressed, m_keys);
    items_actions_i& actions = m_view.actions();
    auto data = std::make_unique<ui::item_data_object>(actions.selected_items(), /*cut=*/false);
    // m_dragging is still false here, so the next move tries again and a release selects as a
    // plain click.
    if (data->formats().isEmpty())
        return;
    // A photo shown beside the grid is offered as a picture too.
    const auto shown = std::dynamic_pointer_cast<file_item>(actions.displayed_item());
    if (shown && shown->kind == file_kind::photo)
        data->offer_picture_of(shown->path());
    // Set before the drag starts and kept whatever its outcome, so further moves start no second
    // drag and end() does not select.
    m_dragging = true;
    m_dropped = actions.drag_out(std::move(data), drop_copy | drop_move | drop_link) != drop_none;
}

void items_drag_tool::end(pix::pointi, key_state)
{
    if (!m_dragging) {
        // Selects by the press point, not the release point; a press on empty space passes null.
        m_target.select_with(m_view.item_at(m_start), m_keys);
        m_view.actions().stop_slideshow();
    }
    m_dragging = false;
}

// ---- Button: headers.

void items_button_tool::drag(pix::pointi p)
{
    m_target.update_hover(p);
}

void items_button_tool::end(pix::pointi p, key_state)
{
    m_target.click_panels(p);
    m_target.click_header(p);
    // Comes last, as the clicks may have changed what lies under the pointer.
    m_target.update_hover(p);
}

// ---- Scroll strip.

void items_scroll_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    // Must be read before the strip moves the grid, or cancel() would return to the wrong place.
    m_saved_scroll = m_view.grid().scroll_y();
    m_target.scroll_by_strip(p.y);
    m_target.set_strip_dragging(true);
}

void items_scroll_tool::drag(pix::pointi p)
{
    m_current = p;
    m_target.scroll_by_strip(p.y);
}

void items_scroll_tool::end(pix::pointi p, key_state)
{
    m_target.scroll_by_strip(p.y);
    m_target.set_strip_dragging(false);
}

void items_scroll_tool::cancel()
{
    m_view.scroll_to(m_saved_scroll);
    m_target.set_strip_dragging(false);
}

// ---- Splitter.

void items_splitter_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    // Taken before the border jumps to the pointer, for cancel().
    m_saved_split = m_view.split();
    m_target.set_splitter(p.x);
    m_target.set_splitter_captured(true);
    m_view.actions().count_tool_drag(+1);
}

void items_splitter_tool::drag(pix::pointi p)
{
    m_current = p;
    m_target.set_splitter(p.x);
}

void items_splitter_tool::end(pix::pointi p, key_state)
{
    m_target.set_splitter(p.x);
    m_target.set_splitter_captured(false);
    m_view.actions().count_tool_drag(-1);
}

void items_splitter_tool::cancel()
{
    m_target.set_splitter(m_saved_split);
    m_target.set_splitter_captured(false);
    m_view.actions().count_tool_drag(-1);
}

// ---- Zoom.

void items_zoom_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    items_actions_i& actions = m_view.actions();
    if (!actions.zooming())
        actions.set_zooming(true);
    m_view.layout_groups();
    // Measured once zooming is on and laid out, because zoom_view_of() carries the zooming flags.
    // The rectangle then stays fixed for the whole press, so the same pointer position keeps
    // meaning the same picture point.
    m_inset = zoom_place(m_target.zoom_view_of(), actions.zoomed_photo().pixel_size);
    if (zoom_inset* zoom = actions.zoom())
        zoom->show_zooming(m_inset, m_view.host().animates());
    pan_to(p);
    actions.count_tool_drag(+1);
}

void items_zoom_tool::render(render::canvas& target)
{
    items_actions_i& actions = m_view.actions();
    zoom_inset* zoom = actions.zoom();
    if (!zoom)
        return;
    const zoom_view view = m_target.zoom_view_of();
    zoom->draw(target, {0, 0, view.size.cx, view.size.cy}, actions.zoomed_photo(),
               m_view.host().fade(view_fade::controls));
}

void items_zoom_tool::drag(pix::pointi p)
{
    pan_to(p);
}

void items_zoom_tool::end(pix::pointi, key_state)
{
    finish();
}

void items_zoom_tool::cancel()
{
    finish();
}

void items_zoom_tool::pan_to(pix::pointi p)
{
    const pix::sizei picture = m_view.actions().zoomed_photo().pixel_size;
    const pix::recti& r = m_inset;
    // The offset is the distance from the inset's centre, scaled to picture pixels and negated.
    // With an inset from 100 to 300 and a picture 4000 wide, x = 250 gives (200 - 250) * 4000 /
    // 200 = -1000, and the centre gives 0.
    m_view.actions().set_zoom_point({mul_div((r.left + r.right) / 2 - p.x, picture.cx, r.width()),
                                     mul_div((r.top + r.bottom) / 2 - p.y, picture.cy, r.height())});
    m_current = p;
    m_view.layout_groups();
}

void items_zoom_tool::finish()
{
    items_actions_i& actions = m_view.actions();
    // Switched off before the layout below, so that the pictures are placed unzoomed again.
    if (actions.zooming())
        actions.set_zooming(false);
    m_view.layout_groups();
    actions.count_tool_drag(-1);
}

}  // namespace te
