// views/items_side_panel.cpp: the indexing bar and the media panel of the
// grid's side panel.
#include "views/items_side_panel.h"

#include "catalogue/item_set.h"
#include "ui/control_base.h"
#include "views/items_actions.h"
#include "views/indexing_panels.h"
#include "views/media_control.h"
#include "views/overlay_layout.h"
#include "views/view_tooltip.h"

namespace te {

items_side_panel::items_side_panel(view_host_i& host) : m_host(host) {}

items_side_panel::~items_side_panel() = default;

void items_side_panel::add_indexing_bar(const job_counters& jobs, indexing_progress& progress)
{
    m_indexing = std::make_unique<indexing_control>(m_host, jobs, progress);
}

void items_side_panel::layout(const pix::recti& side, pix::sizei view, items_actions_i& actions)
{
    const ui::measure_context context;
    overlay_input in;
    in.mode = overlay_mode::items;
    const item_set& selected = actions.selected_items();
    // The panel under the pictures shows for a selection, and for the file
    // shown without one (the photo a new list focused).
    in.has_selection = !selected.folders.empty() || !selected.files.empty() || actions.displayed_item();
    if (m_indexing) {
        // Kept as the state this layout was made for; bar_changed() compares against it to see
        // that the bar came or went since.
        m_bar_visible = m_indexing->is_visible();
        in.bar_visible = m_bar_visible;
        in.measure_bar = [&](pix::sizei available) { return m_indexing->measure(context, available).cy; };
    }
    if (m_panel)
        in.measure_panel = [&](pix::sizei available) { return m_panel->measure(context, available); };
    // Visibility and both measuring callbacks have to be set by now, because the frame is worked
    // out from them. A missing bar or panel leaves its callback unset.
    const overlay_frame frame = frame_overlays(side, in);
    m_bar_shown = frame.bar_shown;
    if (m_indexing) {
        // The fade follows m_bar_shown, not m_bar_visible: a bar that wants to show but got no
        // room fades to 0.
        m_host.aim_fade(view_fade::panel, m_bar_shown ? 255 : 0);
        m_indexing->layout(context, frame.bar);
    }
    // The media display fills the rest of the side panel, the panel under it.
    const std::vector<pix::recti> pictures = actions.place_media(frame.content, view);
    // Placed after the pictures, since panel_rect() needs the rectangles place_media() returned.
    if (m_panel)
        m_panel->place(context, panel_rect(frame, overlay_mode::items, pictures), side);
}

bool items_side_panel::bar_changed()
{
    if (!m_indexing)
        return false;
    const bool visible = m_indexing->is_visible();
    // A hidden bar is not ticked. When the bar has just gone, visible is false and m_bar_visible
    // still true, so the result is true, and stays so on further calls until layout() stores the
    // new state.
    const bool changed = visible && m_indexing->tick();
    return changed || visible != m_bar_visible;
}

bool items_side_panel::hit_test(pix::pointi p, int split) const
{
    // Only the media panel is limited by the border: with split at 300, x = 300 still reaches it
    // and x = 301 does not.
    return (m_indexing && m_bar_shown && m_indexing->hit_test(p)) || (m_panel && p.x <= split && m_panel->hit_test(p));
}

view_tool* items_side_panel::scrubber_at(pix::pointi p, int split)
{
    if (m_panel && p.x <= split && !m_panel->scrubber_bar().is_empty() && m_panel->scrubber_bar().contains(p))
        return &m_panel->scrubber_tool();
    return nullptr;
}

void items_side_panel::click(pix::pointi p, int split)
{
    // The bar gets the click without a hit test here, while the panel's click is guarded by one.
    if (m_indexing && m_bar_shown)
        m_indexing->click(p);
    if (m_panel && p.x <= split && m_panel->hit_test(p))
        m_panel->click(p);
}

void items_side_panel::hover(pix::pointi p, int split, bool in_zone, bool on_zoom)
{
    // The bar hears of the pointer even without room, but then with the flag set as if another
    // zone had taken it.
    if (m_indexing)
        m_indexing->hover(p, in_zone || !m_bar_shown);
    // Right of the border the panel gets a point outside the view instead of no call, so it still
    // learns that the pointer left.
    if (m_panel)
        m_panel->hover(p.x <= split ? p : pix::pointi{-1, -1}, on_zoom);
}

void items_side_panel::tooltip_at(view_tooltip& tip, pix::pointi p, int split)
{
    if (m_panel && p.x <= split)
        m_panel->tooltip_at(tip, p);
}

void items_side_panel::draw(render::canvas& canvas, items_actions_i& actions)
{
    if (m_panel)
        m_panel->draw(canvas, /*dark=*/false, actions.displayed_item() != nullptr || !actions.media_rect().is_empty());
}

}  // namespace te
