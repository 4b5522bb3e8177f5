// views/items_view.h: te::items_view, the thumbnail grid. It lays the
// groups of the browsing state out (items_layout.h), has them drawn on the
// canvas at the canvas's size (items_painter.h), scrolls, shows the hover
// item enlarged, answers the pointer (items_view_input.cpp), the keys
// (items_keys.h) and tooltips (items_tooltip.h), takes drops (items_drop.h),
// and tells the thumbnail workers which items are visible and near.
//
// How the frame drives it (all on the user-interface thread), beside the
// view_base calls (activate, render, on_resize, on_timer):
//  1. items_changed() after the browsing state replaced its items or
//     groups; thumbnails_changed() when thumbnails arrived on items.
//  2. render() draws at the canvas's size (laying out first when the size
//     changed). It never waits on a decode: an item whose texture is not
//     made yet is drawn as a placeholder, and at most textures_per_frame
//     textures are made per frame (the view asks for another paint until
//     all are made).
//  3. After a paint whose visible or near items changed, the view calls
//     thumbnail_requests_i::request with the visible items, then the near
//     ones.
//  4. on_timer() lays out again the groups whose items changed (whatever
//     thread touched them) and drops the textures of items outside the
//     drawn area.
// The settings come from items_actions_i at set_actions and refresh. The
// "Searching..." notice shows while the source searches; an empty list
// reads "Empty" only once the search has answered.
// Items are drawn where their gliding place (drawable_item::place) is;
// the layout aims it at the item's cell, the hover item's at its
// enlarged rectangle. The view keeps no item beyond a frame except the
// hover item, which set_hover replaces.
#pragma once

#include "views/items_actions.h"
#include "views/items_parts.h"
#include "views/items_textures.h"
#include "views/items_tools.h"
#include "views/indexing_panels.h"
#include "views/items_drop.h"
#include "views/items_side_panel.h"
#include "views/items_layout.h"
#include "views/items_painter.h"
#include "views/view_base.h"
#include "views/zoom_inset.h"

#include <memory>
#include <optional>
#include <vector>

namespace render {
class canvas;
}

namespace te {

class drawable_item;
class items_metrics_i;
class item_break;
class items_source_i;
class media_control;
class thumbnail_requests_i;
struct indexing_progress;
struct item_info;
struct job_counters;

class items_view final : public view_base, private items_tool_target_i {
public:
    static constexpr int textures_per_frame = items_textures::per_frame;

    // Reads `source` (groups, focus, order) and `host` (fades, repaints),
    // measures with `metrics` and asks `thumbnails`; all four outlive the
    // view.
    items_view(view_host_i& host, items_source_i& source, items_metrics_i& metrics,
               thumbnail_requests_i& thumbnails);
    ~items_view() override;

    // ---- view_base.

    // Takes the view rectangle's size and lays out.
    void activate(const pix::recti& view_rect) override;
    // Drops the textures of items outside the drawn area.
    void deactivate() override;
    // Takes the grid settings again from the actions and lays out.
    void refresh() override;
    // The grid, the side panel (pictures, media panel, bars, zoom inset),
    // the focused item, the scroll strip, the hover item and the splitter
    // handle, in that order; while the shown photo is zoomed, the picture
    // alone.
    void render(render::canvas& target, view_tool* captured) override;
    void layout(const ui::measure_context& context) override;
    void on_resize(const ui::measure_context& context, ui::window_pos& moves, const pix::recti& view_rect) override;
    // The shown items were replaced: drops the hover item and every cell
    // record; when `reset_scroll`, scrolls to the top and, while nothing is
    // focused, selects the item the media display shows (when it is
    // listed); lays out and scrolls the focused item into view.
    void items_changed(bool reset_scroll) override;
    // Lays the groups out again when an item of one of them changed since
    // the last layout (its group's needs_layout was set: thumbnails or
    // properties arrived, so cells follow the pictures' shapes); follows
    // the indexing figures in the indexing bar (laying the side panel out
    // again when the bar comes, goes or changes its text); then drops the
    // textures of items outside the drawn area.
    void on_timer() override;
    // Right of the border while the content is taller than the view.
    bool in_scroll_area(pix::pointi p) override;

    // ---- Pointer, keys and touch (items_view_input.cpp). A press near the
    // border (5 pixels) takes the splitter tool, the rightmost 20 pixels the
    // scroll tool, a header the button tool, the rest of the grid the drag
    // tool. The pointer enlarges the item under it (never on a header
    // band) and lights the strip and the border. Arrows, Page Up/Down, Home
    // and End move the focus and the selection; Enter plays the shown media
    // or opens the focused item. The wheel scrolls, with Control it steps
    // "ItemsScale" within 0..7; the extra buttons browse back and forward;
    // a pan scrolls.

    // Acts on the browsing state through `actions` (outlives the view) and
    // takes its grid settings; until it is given, nothing is shown or
    // selected.
    void set_actions(items_actions_i& actions);
    items_actions_i& actions() { return *m_actions; }

    view_tool* tool_at(pix::pointi p) override;
    // 40002 over the side panel; else 179, the item under the pointer
    // selected first when it was not.
    int context_menu_id(pix::pointi p) override;
    bool on_key_down(int key, key_state keys) override;
    void on_mouse_wheel(pix::pointi p, int delta, key_state keys) override;
    void on_mouse_move(pix::pointi p, key_state keys) override;
    void on_double_click(pix::pointi p, key_state keys) override;
    // A press on the displayed video or audio item plays or pauses it.
    void on_mouse_down(pix::pointi p, key_state keys) override;
    void on_xbutton_up(int button, key_state keys) override;
    void on_mouse_leave() override;
    void on_pan_begin(pix::pointi start) override;
    void on_pan(pix::pointi start, pix::pointi current) override;
    // A pan over the grid scrolls; over the side panel it zooms into the
    // shown photo (when it can be zoomed) and moves the 100 % view with
    // the finger until it ends.
    void on_pan_end(pix::pointi start, pix::pointi current) override;
    // As items_tooltip.h says.
    void tooltip_at(view_tooltip& tip, pix::pointi p) override;

    // ---- Drops, as items_drop.h says; the side panel and the lit item are
    // laid out and drawn again after each.
    int drag_enter(const QMimeData& data, key_state keys, pix::pointi p, int offered) override;
    int drag_over(key_state keys, pix::pointi p, int offered) override;
    void drag_leave() override;
    int drop(const QMimeData& data, key_state keys, pix::pointi p, int offered) override;
    // The folder item lit under a drag; null when none.
    const std::shared_ptr<drawable_item>& drop_target() const { return m_drop.target(); }

    // What the tools use. Content points are view points plus the scroll.
    pix::pointi content_point(pix::pointi p) const { return {p.x, p.y + m_layout.scroll_y()}; }
    // The shown item whose place holds the content point `c` (folders
    // first), or null.
    std::shared_ptr<drawable_item> item_at(pix::pointi c) const;
    // The border's x.
    int split() const { return m_layout.area().split; }

    // ---- The grid.

    // Adds the indexing bar at the top of the side panel, shown while
    // `jobs` counts indexing passes, with the figures of `progress` (both
    // outlive the view). Without it the side panel shows no bar.
    void add_indexing_bar(const job_counters& jobs, indexing_progress& progress);
    indexing_control* indexing_bar() { return m_side.indexing_bar(); }

    // Shows `panel` (the frame's media panel, may be null; outlives the
    // view) under the pictures of the side panel.
    void set_media_control(media_control* panel);

    // Takes new settings and lays out again.
    void set_settings(const items_view_settings& settings);
    const items_view_settings& settings() const { return m_settings; }

    // Thumbnails arrived: cell sizes follow the pictures' shapes, so lays
    // out again (the scroll position stays).
    void thumbnails_changed();

    // Lays every group out (and the hover item's enlarged rectangle) and
    // asks for a repaint.
    void layout_groups();
    // The media display changed: its pictures are arranged in the side
    // panel again and drawn.
    void media_changed();

    // Scrolls to `y`, clamped; true when the position changed. The hover
    // item then follows what is under the pointer (none when the pointer
    // is outside the view).
    bool scroll_to(int y);

    // Makes `item` (may be null) the hover item, drawn enlarged on top.
    void set_hover(std::shared_ptr<drawable_item> item);

    // Scrolls so that `item`'s place is within the view (its top at the
    // top when it lies above, its bottom at the bottom when below).
    void scroll_into_view(const drawable_item& item);

    // Drops the textures of items outside the last drawn rectangle; looks
    // only at the items drawn since their textures were last released and
    // returns how many that was.
    std::size_t release_offscreen_textures();

    const items_layout& grid() const { return m_layout; }
    const pix::recti& visible_rect() const { return m_visible; }
    const std::shared_ptr<drawable_item>& hover_item() const { return m_hover; }
    const std::shared_ptr<item_break>& hovered_group() const { return m_hovered_group; }
    // The lit header element's rectangle (content coordinates), empty when
    // the pointer is on no clickable header element.
    const pix::recti& hovered_element() const { return m_hovered_element; }

private:
    // ---- items_tool_target_i (items_view_input.cpp), for the tools alone.
    void update_hover(pix::pointi p) override;
    void set_splitter(int x) override;
    void scroll_by_strip(int y) override;
    void set_strip_dragging(bool dragging) override;
    void set_splitter_captured(bool captured) override;
    bool click_header(pix::pointi p) override;
    void click_panels(pix::pointi p) override;
    void select_with(const std::shared_ptr<drawable_item>& item, key_state keys) override;
    zoom_view zoom_view_of() const override;

    // The view's client size changed: lays out when it differs.
    void resize(int width, int height);
    // The group whose header band is under the pointer (may be null); the
    // clickable header element under the pointer is lit (hovered_element),
    // else its band when the group has items.
    void set_hovered_group(std::shared_ptr<item_break> group);
    // Pointer states the strip and the splitter are drawn with.
    void set_pointer_marks(bool over_strip, bool strip_dragging, bool over_splitter, bool splitter_captured);

    // True when some shown group's needs_layout is set.
    bool any_group_touched() const;

    // What the painter needs beside the layout.
    items_frame frame_of();
    // The first item of the first group that has one; null without items.
    std::shared_ptr<drawable_item> first_item() const;
    // The side panel's bar, then the groups.
    void layout_all();
    // Places the indexing bar at the top of the side panel and aims the
    // panel fade at whether it shows.
    void layout_overlays();
    void update_hover_rect();

    // After a drag event: the side panel laid out and the view drawn again.
    void follow_drag();

    // Input (items_view_input.cpp).
    const group_place* header_at(pix::pointi c) const;
    // True when the shown photo can be zoomed and `p` lies in its inset.
    bool over_zoom(pix::pointi p) const;
    // The inset hinted, shown while `hovered`, or hidden.
    void layout_zoom(bool hovered);
    void update_marks();
    void scroll_focused_into_view();
    // Scrolls so that the focused item's group shows from its heading, and
    // the item too where the view is tall enough.
    void scroll_focused_group_into_view();

    items_source_i& m_source;
    items_metrics_i& m_metrics;
    thumbnail_requests_i& m_thumbnails;
    items_view_settings m_settings;
    searching_control m_searching;
    items_side_panel m_side{host()};
    items_layout m_layout;
    int m_width = 0;
    int m_height = 0;
    pix::recti m_visible;             // content coordinates of the last frame
    std::shared_ptr<drawable_item> m_hover;
    std::shared_ptr<item_break> m_hovered_group;
    pix::recti m_hovered_element;     // content coordinates; empty: the band is lit
    pix::recti m_hover_rect;          // content coordinates
    caption_heights m_hover_caption;  // the hover item's caption at m_hover_rect's width
    std::optional<pix::pointi> m_pointer;  // view coordinates; none while the pointer is outside
    bool m_focus_visible = true; // scroll the focused item into view at the next layout
    bool m_over_strip = false;
    bool m_strip_dragging = false;
    bool m_over_splitter = false;
    bool m_splitter_captured = false;
    items_painter m_painter;

    null_items_actions m_no_actions;
    items_actions_i* m_actions = &m_no_actions;
    items_drag_tool m_drag_tool{*this, *this};
    items_button_tool m_button_tool{*this};
    items_scroll_tool m_scroll_tool{*this, *this};
    items_splitter_tool m_splitter_tool{*this, *this};
    items_zoom_tool m_zoom_tool{*this, *this};
    items_drop m_drop{*this};
    int m_pan_scroll = 0;      // the scroll position when a pan began
    pix::pointi m_pan_zoom_point;   // the zoom point when a pan began
};

}  // namespace te
