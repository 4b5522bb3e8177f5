// views/view_base.h: the base of every view that fills the main window's
// drawing area (the thumbnail grid, the viewer, the editor, the pages).
// The frame and the render window hand a view its life cycle, input,
// drawing and layout through the virtual operations below; a view
// overrides only what it needs, and the defaults ignore the event (the
// cursor stays the arrow, a drag is refused).
//
// The render window talks to window_view(), an adapter that turns its Qt
// points and drop actions into the views' own types (pointi, key_state,
// drop-effect bits) and enforces two rules of the calling contract:
//  1. Keys reach on_key_down only while the view has the focus (also when
//     the frame offers them through key_down).
//  2. A view_tool returned by tool_at holds the pointer from the press to
//     the release or a double click; the render window keeps it.
// A view never owns the browsing state; it reaches it through the
// view_host_i it was made with, which outlives it. Only the active view
// receives events. User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "render/window_view.h"
#include "views/view_events.h"
#include "views/view_host.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMimeData;

namespace render {
class canvas;
}

namespace ui {
class window_pos;
struct measure_context;
}  // namespace ui

namespace te {

class command_i;
class view_tool;
struct view_tooltip;

// An entry the navigation panel lists for a view: a title and its action.
using navigation_link = std::pair<std::string, std::function<void()>>;

class view_base : public no_copy {
public:
    explicit view_base(view_host_i& host);
    ~view_base() override;

    // ---- Life cycle.

    // The entries the navigation panel lists for this view: none.
    virtual std::vector<navigation_link> navigation_links() { return {}; }
    // The view becomes the active one and fills `view_rect`.
    virtual void activate(const pix::recti& view_rect) = 0;
    // The view stops being the active one.
    virtual void deactivate() = 0;
    // Asks for a repaint (the host's repaint request).
    virtual void invalidate();
    // Recomputes after a settings change: nothing.
    virtual void refresh() {}
    // The shown view switched or was chosen again (`mode`, view_mode): nothing.
    virtual void view_changed(int mode) { (void)mode; }
    // A window command `id` for this view: nothing.
    virtual void on_command(int id) { (void)id; }
    // Asked before the view is left; true keeps the user here: false.
    virtual bool prompt_unsaved_changes() { return false; }
    // The shown items were replaced; `reset_scroll` when another folder set
    // is shown: nothing.
    virtual void items_changed(bool reset_scroll) { (void)reset_scroll; }
    // The media display was updated: nothing.
    virtual void display_changed(bool shown_item_changed, bool elements_changed)
    {
        (void)shown_item_changed;
        (void)elements_changed;
    }
    // One tick of the frame's 125 ms timer: nothing.
    virtual void on_timer() {}

    // ---- Questions about a point.

    // The tool a press at `p` starts (owned by the view), or null: null.
    virtual view_tool* tool_at(pix::pointi p);
    // Fills `tip` with the hover tooltip for `p`: nothing.
    virtual void tooltip_at(view_tooltip& tip, pix::pointi p);
    // True when `p` lies in a part that scrolls: false.
    virtual bool in_scroll_area(pix::pointi p);
    // The context menu for `p`, 0 for none: 0.
    virtual int context_menu_id(pix::pointi p);
    // The cursor where no tool applies: the arrow.
    virtual cursor_kind cursor_at(pix::pointi p);

    // ---- Drawing and layout.

    // Draws the view; `captured` is the tool holding the pointer, or null.
    virtual void render(render::canvas& target, view_tool* captured);
    // Lays the content out: nothing.
    virtual void layout(const ui::measure_context& context);
    // The view's rectangle changed to `view_rect`; child widgets move in
    // `moves`: nothing.
    virtual void on_resize(const ui::measure_context& context, ui::window_pos& moves, const pix::recti& view_rect);

    // ---- Input.

    // A key press (virtual-key number) while focused; true when handled.
    virtual bool on_key_down(int key, key_state keys);
    // The wheel: `delta` is half the wheel's delta (60 a notch).
    virtual void on_mouse_wheel(pix::pointi p, int delta, key_state keys);
    // A move while no tool holds the pointer.
    virtual void on_mouse_move(pix::pointi p, key_state keys);
    // The left button pressed where no tool applies.
    virtual void on_mouse_down(pix::pointi p, key_state keys);
    // The left button released after this view's on_mouse_down.
    virtual void on_mouse_up(pix::pointi p, key_state keys);
    virtual void on_double_click(pix::pointi p, key_state keys);
    // An extra button released: 1 back, 2 forward.
    virtual void on_xbutton_up(int button, key_state keys);
    virtual void on_mouse_leave();
    // A touch pan from `start`.
    virtual void on_pan_begin(pix::pointi start);
    virtual void on_pan(pix::pointi start, pix::pointi current);
    virtual void on_pan_end(pix::pointi start, pix::pointi current);
    // The render window gained or lost the keyboard focus: stores it and
    // asks for a repaint.
    virtual void set_focus(bool focus);

    // ---- Drag and drop. `offered` and the results are drop-effect bits;
    // the result is the one effect the view takes, drop_none to refuse.
    // By default every drag is refused.
    virtual int drag_enter(const QMimeData& data, key_state keys, pix::pointi p, int offered);
    virtual int drag_over(key_state keys, pix::pointi p, int offered);
    virtual void drag_leave();
    virtual int drop(const QMimeData& data, key_state keys, pix::pointi p, int offered);

    // ---- Not virtual.

    // Offers a key press: on_key_down's answer while focused, else false
    // without calling it.
    bool key_down(int key, key_state keys);

    // Inserts or replaces the command answering window command `id`.
    void add_command(int id, std::shared_ptr<command_i> command);
    // The command of `id`, null when the view has none.
    std::shared_ptr<command_i> find_command(int id) const;

    bool has_focus() const { return m_has_focus; }
    // Whether the frame shows the render window while this view is active
    // (pages with their own widgets clear it).
    bool uses_render_window() const { return m_uses_render_window; }

    view_host_i& host() { return m_host; }

    // The view as the render window takes it.
    render::window_view_i& window_view() { return m_adapter; }

protected:
    std::map<int, std::shared_ptr<command_i>> m_commands;
    bool m_has_focus = false;
    bool m_uses_render_window = true;
    view_host_i& m_host;

private:
    class adapter final : public render::window_view_i {
    public:
        explicit adapter(view_base& owner) : m_owner(owner) {}
        bool has_focus() const override;
        void set_focus(bool focus) override;
        render::window_tool_i* tool_at(QPoint point) override;
        QCursor cursor_at(QPoint point) override;
        void render(render::canvas& target, render::window_tool_i* tool) override;
        void on_mouse_down(QPoint point, render::key_modifiers modifiers) override;
        void on_mouse_up(QPoint point, render::key_modifiers modifiers) override;
        void on_double_click(QPoint point, render::key_modifiers modifiers) override;
        void on_mouse_move(QPoint point, render::key_modifiers modifiers) override;
        void on_mouse_leave() override;
        void on_mouse_wheel(QPoint point, int delta, render::key_modifiers modifiers) override;
        void on_xbutton_up(int button, render::key_modifiers modifiers) override;
        void on_key_down(int key, render::key_modifiers modifiers) override;
        void on_command(int id, int) override { m_owner.on_command(id); }
        void on_pan_begin(QPoint start) override;
        void on_pan(QPoint start, QPoint current) override;
        void on_pan_end(QPoint start, QPoint current) override;
        Qt::DropAction drag_enter(const QMimeData& data, render::key_modifiers modifiers, QPoint point,
                                  Qt::DropActions offered) override;
        Qt::DropAction drag_over(render::key_modifiers modifiers, QPoint point, Qt::DropActions offered) override;
        void drag_leave() override;
        Qt::DropAction drop(const QMimeData& data, render::key_modifiers modifiers, QPoint point,
                            Qt::DropActions offered) override;

    private:
        view_base& m_owner;
    };
    adapter m_adapter;
};

// The view that is active before the first real one: ignores everything.
class null_view final : public view_base {
public:
    using view_base::view_base;
    void activate(const pix::recti&) override {}
    void deactivate() override {}
};

}  // namespace te
