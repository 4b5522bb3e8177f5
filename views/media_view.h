// views/media_view.h: te::media_view, the view of view mode 2: the shown
// photo, video or audio item over the whole view, the media panel (dark)
// over its bottom half, the arrows at its edges and the zoom inset. It
// owns no pictures: the browsing state keeps and draws the media display,
// reached through items_actions_i like the grid's side panel.
//
// Input:
//  - the wheel steps to the previous item (any positive delta) or the
//    next (any negative one); with Control it zooms the shown photo in to
//    100 % around the pointer (positive) or back out to the fitted view;
//  - Page Up, Left, Up / Page Down, Right, Down step back / forward and
//    stop a slideshow; Enter without modifiers plays (media) or opens
//    (other items); the extra buttons browse back and forward;
//  - a press in the zoom inset drags the 100 % view (the zoom tool); a
//    press on a clickable panel element or an arrow clicks it (the button
//    tool); on the scrubber bar it seeks (the panel's scrubber tool);
//    while zoomed in with the wheel, a press on the picture drags it (the
//    pan tool). Panning never moves the picture's edge into the view: the
//    offset is kept within half the picture's overhang each way;
//  - a press on a shown video or audio item plays or pauses it.
// User-interface thread only.
#pragma once

#include "views/items_actions.h"
#include "views/view_base.h"
#include "views/view_tool.h"
#include "views/zoom_inset.h"

namespace te {

class media_control;

// The zoom point (offset of the picture's centre from the view's centre)
// kept within half the overhang of a picture of `picture` size over a
// view of `view` size, each way: the picture never leaves a gap at an edge
// it could cover.
pix::pointi clamp_zoom_point(pix::pointi offset, pix::sizei picture, pix::sizei view);

// The zoom point that keeps the picture point under `pointer` in place
// when a picture fitted at `shown` is seen at its `picture` size in a view
// of `view` size (clamped as above).
pix::pointi zoom_point_at(pix::pointi pointer, const pix::recti& shown, pix::sizei picture, pix::sizei view);

class media_view final : public view_base {
public:
    // Shows the state `host` answers for with `panel` (the frame's one media
    // panel); both outlive the view.
    media_view(view_host_i& host, media_control& panel);
    ~media_view() override;

    // Acts on the browsing state through `actions` (outlives the view).
    void set_actions(items_actions_i& actions);
    items_actions_i& actions() { return *m_actions; }
    media_control& panel() { return m_panel; }

    // ---- view_base.
    void activate(const pix::recti& view_rect) override;
    // Leaves the wheel's zoom: the grid shows the photo fitted.
    void deactivate() override { zoom_out(); }
    void refresh() override { invalidate(); }
    view_tool* tool_at(pix::pointi p) override;
    void tooltip_at(view_tooltip& tip, pix::pointi p) override;
    int context_menu_id(pix::pointi) override { return 40002; }
    void render(render::canvas& target, view_tool* captured) override;
    void layout(const ui::measure_context& context) override;
    void on_resize(const ui::measure_context& context, ui::window_pos& moves, const pix::recti& view_rect) override;
    bool on_key_down(int key, key_state keys) override;
    void on_mouse_wheel(pix::pointi p, int delta, key_state keys) override;
    void on_mouse_move(pix::pointi p, key_state keys) override;
    void on_mouse_down(pix::pointi p, key_state keys) override;
    void on_xbutton_up(int button, key_state keys) override;
    void on_mouse_leave() override;
    // Lays out again (a new item leaves the wheel's zoom) and repaints.
    void display_changed(bool shown_item_changed, bool elements_changed) override;

    // The view as the zoom inset sees it.
    zoom_view zoom_view_of() const;
    pix::sizei size() const { return {m_width, m_height}; }
    // True while the wheel holds the shown photo at 100 %.
    bool wheel_zoomed() const { return m_wheel_zoom; }
    // Leaves the wheel's zoom (nothing when not zoomed).
    void zoom_out();
    // Sets the zoom point, clamped (clamp_zoom_point), and lays out.
    void pan_to_offset(pix::pointi offset);

private:
    class zoom_tool final : public view_tool {
    public:
        explicit zoom_tool(media_view& view) : m_view(view) {}
        void begin(pix::pointi p, key_state keys) override;
        void drag(pix::pointi p) override;
        void end(pix::pointi p, key_state keys) override;
        void cancel() override;
        void render(render::canvas& target) override;

    private:
        void pan(pix::pointi p);
        void finish();
        media_view& m_view;
        pix::recti m_inset;
    };
    class button_tool final : public view_tool {
    public:
        explicit button_tool(media_view& view) : m_view(view) {}
        cursor_kind cursor() const override { return cursor_kind::hand; }
        void drag(pix::pointi p) override;
        void end(pix::pointi p, key_state keys) override;

    private:
        media_view& m_view;
    };
    class pan_tool final : public view_tool {
    public:
        explicit pan_tool(media_view& view) : m_view(view) {}
        void begin(pix::pointi p, key_state keys) override;
        void drag(pix::pointi p) override;
        void end(pix::pointi p, key_state keys) override;
        void cancel() override;

    private:
        media_view& m_view;
        pix::pointi m_from;  // the zoom point when the press began
    };

    void relayout();
    bool over_zoom(pix::pointi p) const;
    void layout_zoom(bool hovered);
    void hover(pix::pointi p);
    void step(bool forward);
    void zoom_in(pix::pointi p);

    media_control& m_panel;
    null_items_actions m_no_actions;
    items_actions_i* m_actions = &m_no_actions;
    zoom_tool m_zoom_tool{*this};
    button_tool m_button_tool{*this};
    pan_tool m_pan_tool{*this};
    int m_width = 0;
    int m_height = 0;
    bool m_wheel_zoom = false;
};

}  // namespace te
