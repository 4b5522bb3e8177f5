// views/media_view.cpp: the full-size viewer and player: layout, drawing,
// keys, wheel, pointer and its three tools.
#include "views/media_view.h"

#include "catalogue/file_item.h"
#include "foundation/arithmetic.h"
#include "platform/virtual_keys.h"
#include "render/canvas.h"
#include "ui/control_base.h"
#include "views/media_control.h"
#include "views/overlay_layout.h"
#include "views/view_tooltip.h"

#include <algorithm>

namespace te {

namespace {

// Lays out, draws and steers the full-size media view. What is shown, selected, playing or zoomed
// is asked of m_actions; the view itself keeps its size and whether the wheel holds the zoom.
// Size, display and zoom changes go through layout, which places the media first and the panel
// from the result. Zooming starts either by control and wheel, which lasts until it is turned off,
// or by holding the inset, which ends with the drag. tool_at picks the tool for a point, and both
// the zoom and the pan tool move the picture through pan_to_offset.
bool inside(const pix::recti& r, pix::pointi p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool is_media(const drawable_item& item)
{
    return !item.is_folder &&
           (item.kind == file_kind::photo || item.kind == file_kind::video || item.kind == file_kind::audio);
}

}  // namespace

pix::pointi clamp_zoom_point(pix::pointi offset, pix::sizei picture, pix::sizei view)
{
    // Half the overhang is how far the picture may move either way: 4000 pixels in a view of 1000
    // allow -1500 to 1500. An axis that fits has none and stays centred.
    const int half_x = std::max(picture.cx - view.cx, 0) / 2;
    const int half_y = std::max(picture.cy - view.cy, 0) / 2;
    return {std::clamp(offset.x, -half_x, half_x), std::clamp(offset.y, -half_y, half_y)};
}

pix::pointi zoom_point_at(pix::pointi pointer, const pix::recti& shown, pix::sizei picture, pix::sizei view)
{
    if (shown.is_empty())
        return {};
    // The picture pixel under the pointer now, then the offset that puts it
    // under the pointer at full size (left = view / 2 + offset - picture / 2).
    const int px = mul_div(pointer.x - shown.left, picture.cx, shown.width());
    const int py = mul_div(pointer.y - shown.top, picture.cy, shown.height());
    // Picture 4000 and view 1000 wide, shown from 0 to 1000, pointer at 250: the pixel is 1000 and
    // the offset 250 - 1000 - 500 + 2000 = 750. That puts the left edge at -750 and pixel 1000
    // back at 250. Where the clamp takes effect, the pixel may move away from the pointer.
    const pix::pointi offset{pointer.x - px - view.cx / 2 + picture.cx / 2, pointer.y - py - view.cy / 2 + picture.cy / 2};
    return clamp_zoom_point(offset, picture, view);
}

media_view::media_view(view_host_i& host, media_control& panel) : view_base(host), m_panel(panel) {}

media_view::~media_view() = default;

void media_view::set_actions(items_actions_i& actions)
{
    // The pointer is used without a null check, so it has to be set before the view gets a size,
    // and the object has to outlive its use here.
    m_actions = &actions;
}

zoom_view media_view::zoom_view_of() const
{
    return {{m_width, m_height}, {0, 0, m_width, m_height}, m_actions->zooming(), m_actions->full_screen()};
}

// ---- Layout.

void media_view::activate(const pix::recti& view_rect)
{
    m_width = view_rect.width();
    m_height = view_rect.height();
    relayout();
}

void media_view::relayout()
{
    layout(ui::measure_context{});
}

void media_view::layout(const ui::measure_context& context)
{
    if (m_width <= 0 || m_height <= 0)
        return;  // not activated yet
    const pix::recti view{0, 0, m_width, m_height};
    overlay_input in;
    in.mode = overlay_mode::media;
    const item_set& selected = m_actions->selected_items();
    in.has_selection = !selected.folders.empty() || !selected.files.empty();
    in.measure_panel = [this, &context](pix::sizei available) { return m_panel.measure(context, available); };
    const overlay_frame frame = frame_overlays(view, in);
    // Order matters: the panel's place is worked out from the picture rectangles returned here.
    const std::vector<pix::recti> pictures = m_actions->place_media(frame.content, {m_width, m_height});
    // The media view has no bar of its own.
    host().aim_fade(view_fade::panel, 0);
    m_panel.place(context, panel_rect(frame, overlay_mode::media, pictures), view);
    // Each layout lays the inset out as not hovered; the next mouse move corrects that.
    layout_zoom(false);
}

void media_view::on_resize(const ui::measure_context& context, ui::window_pos&, const pix::recti& view_rect)
{
    if (view_rect.width() == m_width && view_rect.height() == m_height)
        return;
    m_width = view_rect.width();
    m_height = view_rect.height();
    layout(context);
}

void media_view::display_changed(bool shown_item_changed, bool)
{
    // A zoom held by the wheel would otherwise carry over to the next item. One held by the zoom
    // tool isn't ended here.
    if (shown_item_changed && m_wheel_zoom) {
        m_wheel_zoom = false;
        m_actions->set_zooming(false);
    }
    relayout();
    invalidate();
}

// ---- Drawing.

void media_view::render(render::canvas& target, view_tool* captured)
{
    m_actions->render_media(target);
    // Zoomed, the panel is left out altogether, which is why tool_at offers none of its tools
    // then.
    if (m_actions->zooming()) {
        // While the wheel holds the 100 % view the inset shows where it is;
        // the zoom tool draws its own.
        zoom_inset* zoom = m_actions->zoom();
        if (zoom && m_wheel_zoom && captured != &m_zoom_tool)
            zoom->draw(target, {0, 0, m_width, m_height}, m_actions->zoomed_photo(),
                       host().fade(view_fade::controls));
        return;
    }
    const bool has_display = m_actions->displayed_item() != nullptr || !m_actions->media_rect().is_empty();
    m_panel.draw(target, /*dark=*/true, has_display);
    if (zoom_inset* zoom = m_actions->zoom())
        zoom->render(target, {m_width, m_height}, m_actions->zoomed_photo(), host().fade(view_fade::controls));
}

// ---- Pointer.

bool media_view::over_zoom(pix::pointi p) const
{
    const zoom_inset* zoom = m_actions->zoom();
    return zoom && zoom->hit(p, zoom_view_of(), m_actions->zoomed_photo());
}

void media_view::layout_zoom(bool hovered)
{
    if (zoom_inset* zoom = m_actions->zoom())
        zoom->layout(hovered, zoom_view_of(), m_actions->zoomed_photo(), host().animates());
}

void media_view::hover(pix::pointi p)
{
    const bool on_zoom = over_zoom(p);
    layout_zoom(on_zoom);
    m_panel.hover(p, on_zoom);
}

view_tool* media_view::tool_at(pix::pointi p)
{
    if (!m_actions->zooming() && over_zoom(p))
        return &m_zoom_tool;
    if (m_wheel_zoom && inside(m_actions->media_rect(), p))
        return &m_pan_tool;
    if (m_actions->zooming())
        return nullptr;
    if (m_panel.hit_test(p))
        return &m_button_tool;
    // inside counts all four edges, so an empty bar at 0, 0 would catch that point without the
    // first test.
    if (!m_panel.scrubber_bar().is_empty() && inside(m_panel.scrubber_bar(), p))
        return &m_panel.scrubber_tool();
    return nullptr;
}

void media_view::tooltip_at(view_tooltip& tip, pix::pointi p)
{
    if (p.x >= 0 && p.x <= m_width && p.y >= 0 && p.y <= m_height)
        m_panel.tooltip_at(tip, p);
}

void media_view::on_mouse_move(pix::pointi p, key_state)
{
    hover(p);
}

void media_view::on_mouse_leave()
{
    layout_zoom(false);
    m_panel.hover({-1, -1}, false);
}

void media_view::on_mouse_down(pix::pointi p, key_state)
{
    if (!inside(m_actions->media_rect(), p))
        return;
    const std::shared_ptr<drawable_item> shown = m_actions->displayed_item();
    // A press plays or stops only video and sound; on a photo it does nothing here.
    if (!shown || (shown->kind != file_kind::video && shown->kind != file_kind::audio))
        return;
    if (m_actions->playing())
        m_actions->stop_playing();
    else
        m_actions->toggle_play();
}

void media_view::on_xbutton_up(int button, key_state)
{
    if (button == 1 || button == 2)
        (void)m_actions->browse(/*forward=*/button == 2);
}

// ---- Keys and wheel.

void media_view::step(bool forward)
{
    const std::shared_ptr<drawable_item> focus = m_actions->focused_item();
    // Without a next item the selection stays as it is. With no focused item, next_item is given a
    // null pointer.
    if (auto next = m_actions->next_item(focus.get(), forward))
        m_actions->select(next, /*toggle=*/false, /*extend=*/false);
}

bool media_view::on_key_down(int key, key_state keys)
{
    switch (key) {
    case platform::vk::enter: {
        if (keys.control || keys.shift)
            return false;
        std::shared_ptr<drawable_item> item = m_actions->focused_item();
        if (!item)
            item = m_actions->displayed_item();
        if (!item)
            return true;
        if (is_media(*item)) {
            m_actions->toggle_play();
            return true;
        }
        // An item already selected isn't selected anew, as a plain select could reduce a wider
        // selection to it.
        if (!item->selected)
            m_actions->select(item, /*toggle=*/false, /*extend=*/false);
        m_actions->open(*item);
        return true;
    }
    case platform::vk::page_up:
    case platform::vk::left:
    case platform::vk::up:
        step(/*forward=*/false);
        m_actions->stop_slideshow();
        return true;
    case platform::vk::page_down:
    case platform::vk::right:
    case platform::vk::down:
        step(/*forward=*/true);
        m_actions->stop_slideshow();
        return true;
    default: return false;
    }
}

void media_view::on_mouse_wheel(pix::pointi p, int delta, key_state keys)
{
    if (delta == 0)
        return;
    if (!keys.control) {
        step(/*forward=*/delta < 0);
        return;
    }
    if (delta > 0)
        zoom_in(p);
    else
        zoom_out();
}

void media_view::zoom_in(pix::pointi p)
{
    // Does nothing while either kind of zoom is on, so the wheel never takes over a zoom the tool
    // holds.
    if (m_wheel_zoom || m_actions->zooming() || !can_zoom(zoom_view_of(), m_actions->zoomed_photo()))
        return;
    const zoom_subject photo = m_actions->zoomed_photo();
    // Worked out before zooming is switched on, while media_rect still gives the picture as it
    // lies under the pointer; relayout places it anew.
    const pix::pointi offset = zoom_point_at(p, m_actions->media_rect(), photo.pixel_size, {m_width, m_height});
    m_wheel_zoom = true;
    m_actions->set_zoom_point(offset);
    m_actions->set_zooming(true);
    if (zoom_inset* zoom = m_actions->zoom())
        zoom->show_zooming(zoom_place(zoom_view_of(), photo.pixel_size), host().animates());
    relayout();
    invalidate();
}

void media_view::zoom_out()
{
    if (!m_wheel_zoom)
        return;
    m_wheel_zoom = false;
    m_actions->set_zooming(false);
    relayout();
    invalidate();
}

void media_view::pan_to_offset(pix::pointi offset)
{
    m_actions->set_zoom_point(clamp_zoom_point(offset, m_actions->zoomed_photo().pixel_size, {m_width, m_height}));
    relayout();
    invalidate();
}

// ---- Tools.

void media_view::zoom_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    items_actions_i& actions = m_view.actions();
    if (!actions.zooming())
        actions.set_zooming(true);
    m_view.relayout();
    // Kept for the whole drag, so that pan measures against one fixed rectangle. Zooming has to be
    // switched on first, as zoom_view_of passes that state on.
    m_inset = zoom_place(m_view.zoom_view_of(), actions.zoomed_photo().pixel_size);
    if (zoom_inset* zoom = actions.zoom())
        zoom->show_zooming(m_inset, m_view.host().animates());
    pan(p);
    // Balanced by finish, which both end and cancel call.
    actions.count_tool_drag(+1);
}

void media_view::zoom_tool::drag(pix::pointi p)
{
    pan(p);
}

void media_view::zoom_tool::end(pix::pointi, key_state)
{
    finish();
}

void media_view::zoom_tool::cancel()
{
    finish();
}

void media_view::zoom_tool::render(render::canvas& target)
{
    if (zoom_inset* zoom = m_view.actions().zoom())
        zoom->draw(target, {0, 0, m_view.size().cx, m_view.size().cy}, m_view.actions().zoomed_photo(),
                   m_view.host().fade(view_fade::controls));
}

void media_view::zoom_tool::pan(pix::pointi p)
{
    const pix::sizei picture = m_view.actions().zoomed_photo().pixel_size;
    const pix::recti& r = m_inset;
    if (r.is_empty())
        return;
    // The distance from the inset's centre is scaled up to picture pixels, with the sign turned
    // because the picture moves against the pointer. For an inset from 100 to 300, a picture 4000
    // wide and the pointer at 250: (200 - 250) * 4000 / 200 = -1000.
    m_view.pan_to_offset({mul_div((r.left + r.right) / 2 - p.x, picture.cx, r.width()),
                          mul_div((r.top + r.bottom) / 2 - p.y, picture.cy, r.height())});
    m_current = p;
}

void media_view::zoom_tool::finish()
{
    items_actions_i& actions = m_view.actions();
    // A zoom the wheel holds outlasts the drag.
    if (actions.zooming() && !m_view.wheel_zoomed())
        actions.set_zooming(false);
    m_view.relayout();
    m_view.invalidate();
    actions.count_tool_drag(-1);
}

void media_view::button_tool::drag(pix::pointi p)
{
    m_current = p;
    m_view.hover(p);
}

void media_view::button_tool::end(pix::pointi p, key_state)
{
    // The click counts where the button is released, not where it was pressed.
    m_view.panel().click(p);
}

void media_view::pan_tool::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    m_from = m_view.actions().zoom_point();
    m_view.actions().count_tool_drag(+1);
}

void media_view::pan_tool::drag(pix::pointi p)
{
    m_current = p;
    // Measured from the start of the drag, not from the last move, so the clamp loses nothing:
    // moving the pointer back brings the picture back. With a zoom point of 100, a drag from 400
    // to 430 gives 130.
    m_view.pan_to_offset({m_from.x + p.x - m_start.x, m_from.y + p.y - m_start.y});
}

void media_view::pan_tool::end(pix::pointi p, key_state)
{
    drag(p);
    m_view.actions().count_tool_drag(-1);
}

void media_view::pan_tool::cancel()
{
    // The picture stays where the last drag left it; only the count is put back.
    m_view.actions().count_tool_drag(-1);
}

}  // namespace te
