/*
 * Runs the thumbnail grid between the browsing state it reads and the painter that draws it.
 * Changes to settings, size or the item list end in layout_all, which arranges the side panel and
 * then the groups; arriving thumbnails redo the groups alone. Each layout or scroll recomputes the
 * hover item's enlarged rectangle and asks for a repaint. Painting gathers the current state into
 * an items_frame, and what the painter reports back (drawn area, focus visibility) steers the next
 * layout and the release of textures. Content coordinates are view coordinates plus the scroll
 * position.
 */
#include "views/items_view.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "foundation/arithmetic.h"
#include "render/canvas.h"
#include "render/text_layout.h"
#include "ui/control_base.h"
#include "views/items_metrics.h"
#include "views/items_source.h"
#include "views/media_control.h"
#include "views/overlay_layout.h"

#include <algorithm>

namespace te {

items_view::items_view(view_host_i& host, items_source_i& source, items_metrics_i& metrics,
                       thumbnail_requests_i& thumbnails)
    : view_base(host), m_source(source), m_metrics(metrics), m_thumbnails(thumbnails),
      m_searching(host, "Searching...")
{
}

items_view::~items_view() = default;

void items_view::activate(const pix::recti& view_rect)
{
    m_width = view_rect.width();
    m_height = view_rect.height();
    m_pointer.reset();
    // Done before the layout, while m_layout still holds the cell to which the old hover item is
    // sent back.
    set_hover(nullptr);
    layout_all();
}

void items_view::deactivate()
{
    release_offscreen_textures();
}

void items_view::set_actions(items_actions_i& actions)
{
    // Assigned first, because set_settings lays out at once and the side panel is laid out with
    // *m_actions. Until this call the pointer refers to m_no_actions, so the other methods use it
    // without a null check.
    m_actions = &actions;
    set_settings(actions.items_settings());
}

void items_view::refresh()
{
    set_settings(m_actions->items_settings());
}

void items_view::layout(const ui::measure_context&)
{
    layout_all();
}

void items_view::on_resize(const ui::measure_context&, ui::window_pos&, const pix::recti& view_rect)
{
    resize(view_rect.width(), view_rect.height());
}

void items_view::on_timer()
{
    if (any_group_touched())
        thumbnails_changed();
    if (m_side.bar_changed()) {
        layout_overlays();
        invalidate();
    }
    release_offscreen_textures();
}

void items_view::media_changed()
{
    layout_overlays();
    invalidate();
}

void items_view::add_indexing_bar(const job_counters& jobs, indexing_progress& progress)
{
    m_side.add_indexing_bar(jobs, progress);
    layout_overlays();
}

void items_view::click_panels(pix::pointi p)
{
    m_side.click(p, split());
}

void items_view::layout_all()
{
    layout_overlays();
    layout_groups();
}

void items_view::layout_overlays()
{
    // The border is computed from the settings and width instead of being read from m_layout:
    // layout_all calls this before layout_groups, when m_layout can still hold the split of the
    // previous size or settings.
    const pix::recti side{0, 0, splitter_position(m_settings.item_splitter, m_width), m_height};
    m_side.layout(side, {m_width, m_height}, *m_actions);
    // Hinted while the shown photo is larger than the side panel, shown
    // while the pointer rests on it.
    layout_zoom(m_pointer && over_zoom(*m_pointer));
}

void items_view::set_media_control(media_control* panel)
{
    m_side.set_media_control(panel);
    layout_overlays();
}

bool items_view::in_scroll_area(pix::pointi p)
{
    return p.x > m_layout.area().split && m_layout.needs_scroll();
}

void items_view::set_settings(const items_view_settings& settings)
{
    m_settings = settings;
    layout_all();
}

void items_view::resize(int width, int height)
{
    // render calls this for every frame. Without the early return each paint would lay out again,
    // and since layout_groups invalidates, each paint would ask for the next one.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    layout_all();
}

void items_view::items_changed(bool reset_scroll)
{
    // Reset directly, not through set_hover: the cells are about to be cleared, so there is no
    // cell to send the old item back to. The stale m_hover_rect is emptied by update_hover_rect
    // during layout_all below.
    m_hover.reset();
    m_drop.forget_target();
    m_hovered_group.reset();
    m_hovered_element = {};
    m_layout.clear();
    if (reset_scroll) {
        m_layout.set_scroll(0);
        // Another list: the item the media display still shows keeps the
        // focus when nothing else has it (the new list's own first item
        // does not count, nor is it selected when the display shows it).
        const std::shared_ptr<drawable_item> focus = m_actions->focused_item();
        if (!focus || m_actions->focus_unvisited()) {
            if (auto shown = m_actions->displayed_item(); shown && shown != focus)
                m_actions->select(shown, /*toggle=*/false, /*extend=*/false);
        }
    }
    // Has to be set before layout_all, since layout_groups reads it to decide whether to scroll to
    // the focused item.
    m_focus_visible = true;
    layout_all();
}

void items_view::thumbnails_changed()
{
    layout_groups();
}

bool items_view::any_group_touched() const
{
    const auto groups = m_source.groups();
    // An atomic load, since other threads may set the flag while the timer looks at it.
    return std::any_of(groups.begin(), groups.end(),
                       [](const std::shared_ptr<item_break>& group) { return group && group->needs_layout.load() != 0; });
}

void items_view::layout_groups()
{
    items_layout::inputs in;
    in.view_width = m_width;
    in.view_height = m_height;
    in.items_scale = m_settings.items_scale;
    in.item_splitter = m_settings.item_splitter;
    in.animate = m_host.animates();
    m_layout.layout(m_source.groups(), in, m_metrics);
    // The flag tells whether the last grid paint showed the focused item. If it did, a layout that
    // moves the cells scrolls to keep it in view; if the user had scrolled it away, the scroll
    // position is left alone.
    if (m_focus_visible) {
        if (const auto focused = m_source.focused_item()) {
            if (const item_cell* cell = m_layout.cell_of(*focused))
                m_layout.set_scroll(m_layout.scroll_to_show(cell->bounds));
        }
    }
    // Must follow both the layout, which aims every item at its cell, and the scroll above, which
    // shifts the visible band the enlarged rectangle is computed from.
    update_hover_rect();
    const ui::measure_context context;
    const int left = m_layout.area().left, right = m_layout.area().right;
    const pix::sizei bar = m_searching.measure(context, {m_layout.content_width(), m_height});
    m_searching.layout(context, {left, 0, right, bar.cy});
    invalidate();
}

bool items_view::scroll_to(int y)
{
    if (!m_layout.set_scroll(y))
        return false;
    if (m_pointer)
        update_hover(*m_pointer);  // the content moved under the pointer
    // Needed even when the same item stays hovered, because the enlarged rectangle depends on the
    // scroll position.
    update_hover_rect();
    invalidate();
    return true;
}

void items_view::set_hover(std::shared_ptr<drawable_item> item)
{
    if (m_hover && m_hover != item) {
        // The item leaves the hover: back to its cell.
        if (const item_cell* cell = m_layout.cell_of(*m_hover))
            m_hover->place.set(cell->bounds, m_host.animates());
    }
    m_hover = std::move(item);
    update_hover_rect();
    invalidate();
}

void items_view::set_hovered_group(std::shared_ptr<item_break> group)
{
    m_hovered_group = std::move(group);
    invalidate();
}

void items_view::scroll_into_view(const drawable_item& item)
{
    scroll_to(m_layout.scroll_to_show(item.place.rounded()));
}

void items_view::set_pointer_marks(bool over_strip, bool strip_dragging, bool over_splitter, bool splitter_captured)
{
    m_over_strip = over_strip;
    m_strip_dragging = strip_dragging;
    m_over_splitter = over_splitter;
    m_splitter_captured = splitter_captured;
    invalidate();
}

void items_view::update_hover_rect()
{
    // Cleared first, so that without a hover item, or with one that has no cell in the layout, the
    // rectangle stays empty.
    m_hover_rect = {};
    if (!m_hover)
        return;
    item_cell* cell = nullptr;
    const group_place* place = m_layout.place_of(*m_hover, cell);
    if (!cell)
        return;
    item_info info;
    m_hover->display_info(info);
    enlarge_input in;
    in.bounds = cell->bounds;
    const int sy = m_layout.scroll_y();
    // The view's band in content coordinates: scrolled to 300 in a view 600 high, it runs from 300
    // to 900.
    in.visible = {0, sy, m_width, sy + m_height};
    in.detail_row = place && place->is_detail();
    in.thumbnail = thumbnail_size(*m_hover);
    in.row_height = m_layout.area().row_height;
    in.font_height = m_metrics.font_height(0);
    in.has_detail_text = info.details[0] != 0;
    in.order = m_source.order();
    in.rating = info.rating;
    m_hover_rect = enlarged_rect(in);
    m_hover_caption = measure_caption(*m_hover, m_hover_rect.width(), m_metrics);
    // Replaces the cell as the goal of the item's glide; set_hover aims it at the cell again when
    // the hover moves on.
    m_hover->place.set(m_hover_rect, m_host.animates());
    const int w = m_hover_rect.width();
    // The picture's size at the enlarged width with its proportions kept: a 200 by 150 thumbnail
    // shown 320 wide gives 320 by 240. Without a thumbnail width the size is empty, which also
    // avoids dividing by zero.
    cell->display_size = in.thumbnail.cx > 0 ? pix::sizei{w, mul_div(in.thumbnail.cy, w, in.thumbnail.cx)} : pix::sizei{};
}

items_frame items_view::frame_of()
{
    items_frame f;
    f.view = {m_width, m_height};
    f.items_fade = host().fade(view_fade::items);
    f.hover_fade = host().fade(view_fade::hover);
    f.panel_fade = host().fade(view_fade::panel);
    f.order = m_source.order();
    f.has_items = m_source.has_items();
    f.answered = m_source.answered();
    if (!f.has_items) {
        f.empty_text = m_source.empty_text();
        // The text's left edge is the border, moved left if needed so that at least narrowest_grid
        // pixels remain. In a view 1000 wide with the edge at 300, the text wraps at 696.
        const int left = std::min(m_layout.area().split, m_width - narrowest_grid);
        // Measured with the fonts the canvas draws with, so that the text
        // fits the rectangle it is drawn in.
        f.empty_text_height = ui::measure_text(f.empty_text, 1, ui::align_wrap_center, m_width - 4 - left).cy;
    }
    f.view_focused = has_focus();
    f.markers = m_settings.markers;
    f.focused = m_source.focused_item();
    if (!f.focused && f.view_focused)
        f.focused = first_item();  // where the keys start: the focus shows there
    f.hover = m_hover;
    f.drop_target = m_drop.target();
    f.hover_caption = m_hover_caption;
    f.hovered_group = m_hovered_group;
    f.hovered_element = m_hovered_element;
    f.over_strip = m_over_strip;
    f.strip_dragging = m_strip_dragging;
    f.over_splitter = m_over_splitter;
    f.splitter_captured = m_splitter_captured;
    f.indexing = m_side.indexing_bar();
    f.searching = &m_searching;
    f.media = m_actions;
    f.zooming = m_actions->zooming();
    // This callback and the zoom one below capture the view itself, so the frame must not outlive
    // it; render uses the frame only within its own call.
    f.panel = [this](render::canvas& canvas) { m_side.draw(canvas, *m_actions); };
    if (m_actions->zoom()) {
        f.zoom = [this](render::canvas& canvas) {
            m_actions->zoom()->render(canvas, {m_width, m_height}, m_actions->zoomed_photo(),
                                      host().fade(view_fade::controls));
        };
    }
    return f;
}

void items_view::render(render::canvas& canvas, view_tool*)
{
    // Comes before frame_of, so that the frame and the layout handed to the painter both match the
    // canvas's size.
    resize(canvas.width(), canvas.height());
    m_searching.set_visible(m_source.searching());
    const items_frame frame = frame_of();
    const items_painted painted = m_painter.paint(canvas, m_layout, frame);
    m_visible = painted.visible;
    // While the photo is zoomed the grid is not drawn, so the value from the last grid paint is
    // kept and a layout in the meantime still follows the focused item if it was in view.
    if (!frame.zooming)
        m_focus_visible = painted.focus_visible;  // the grid was drawn
    if (painted.visibility_changed)
        m_thumbnails.request(m_painter.visible_items(), m_painter.near_items());
    if (painted.textures_pending)
        invalidate();
}

std::shared_ptr<drawable_item> items_view::first_item() const
{
    for (const auto& group : m_source.groups())
        if (group && !group->items.empty())
            return group->items.front();
    return nullptr;
}

std::size_t items_view::release_offscreen_textures()
{
    return m_painter.release_outside(m_layout, m_visible);
}

}  // namespace te
