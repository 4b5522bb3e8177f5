// ui/control_host.h: the widget that hosts a dialog's controls. It stacks
// its controls vertically (ui/host_layout.h), gives each its bounds, moves
// their child widgets in one batch (which is also their Tab order), paints
// their owner-drawn parts in one paint, scrolls the stack with its own thin
// scroll bar (wheel and drag), routes key presses, timer ticks and button
// commands to handlers the controls registered, and records how the dialog
// was closed. User-interface thread only.
#pragma once

#include "platform/event.h"
#include "render/theme_colors.h"
#include "ui/control_base.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QKeyEvent;

namespace ui {

class toolbar;

// How a push button of the host is painted: an icon (-1 none) and a
// detail line under the caption.
struct button_face {
    int icon = -1;
    std::string detail;
};

inline constexpr int result_open = -1;
inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;
inline constexpr int id_abort = 3;
inline constexpr int command_clicked = 0;
inline constexpr int command_focused = 6;

class control_host : public QWidget {
public:
    explicit control_host(QWidget* parent = nullptr);
    ~control_host() override;

    // Replaces the controls: clears every handler and face, sets the result
    // to -1, resets the scroll bar, destroys the old controls' widgets
    // (also when `controls` is the current list), then binds the new ones
    // in order. A control's bind may throw std::bad_weak_ptr.
    void set_controls(const control_list& controls);
    // set_controls, then lays out at `width` (the client width while the
    // host is not yet shown), lets a pop-up fit itself to the content and
    // focuses the first enabled, visible button or edit.
    void show_controls(const control_list& controls, int width);
    // Runs the layout pass again (after a control changed visibility or
    // content).
    void relayout();
    // relayout, then a pop-up fits its height to the new content.
    void relayout_and_refit();

    // Handler registration for controls (from bind).
    int next_control_id() { return m_next_id++; }
    void add_key_handler(std::function<bool(const QKeyEvent&)> handler);
    void add_timer_handler(std::function<void()> handler);
    void add_command_handler(int id, std::function<void()> handler);
    void set_button_face(int id, int icon, std::string detail);
    // The face of button `id`; nullptr when it has none.
    const button_face* face(int id) const;

    // A command from child `id` with notification `code`. Ids 1, 2 and 3
    // close the dialog with that result on a click (code 0) and ignore
    // other codes; any other id runs its command handler on codes 0 and 2.
    // Returns true when the command was handled.
    bool command(int id, int code);
    // Runs the key handlers in order until one consumes `event`.
    [[nodiscard]] bool dispatch_key(const QKeyEvent& event);
    // Closes without a result (the window manager's close).
    void close_dialog();

    int result() const { return m_result; }
    bool is_closed() const { return m_closed; }
    // Clears the closed flag and the close event (before a modal run).
    void reset_close();
    // Set (and left set) whenever the dialog closes; what a modal run
    // waits on.
    platform::event& close_event() { return m_close_event; }
    // Called after show_controls and relayout_and_refit for a pop-up to
    // fit its size to the content (a host without it does nothing).
    void set_refit(std::function<void()> refit) { m_refit = std::move(refit); }
    // Shows the close box in the top-right corner (pop-ups).
    void set_popup(bool popup);

    // Gives the keyboard focus to the first enabled, visible edit or button
    // in Tab order and selects an edit's whole text; nothing when there is
    // none.
    void focus_first_input();

    // Scrolling.
    void scroll_to(int offset);
    // Scrolls the least that shows `child` (a direct child) whole: up when
    // its top is above the page, down when its bottom is below it. The
    // host calls it whenever an edit or a button inside it takes the
    // focus, so that Tab never moves the typing out of sight.
    void scroll_into_view(QWidget* child);
    // Scrolls `control`'s top to 32 pixels below the top of the page; nothing
    // when it is not in the list or not visible.
    void scroll_to_control(const control_base& control);
    int scroll_offset() const { return m_scroll; }
    int content_height() const { return m_content; }
    int page_height() const { return m_client_height; }
    int client_width() const { return m_client_width; }
    // The offset controls are painted and placed at (the scroll and, while
    // scrolling, the horizontal centring).
    QPoint paint_offset() const;

    colorref background() const { return m_background; }
    // Changes the background; the children's colours follow it.
    void set_background(colorref colour);
    const control_list& controls() const { return m_controls; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void clear_handlers();
    void layout(const measure_context& context);
    // An edit or a button at or under `now` took the focus: its direct
    // child of the host is scrolled into view.
    void focus_moved(QWidget* now);
    void finish(int result);

    int m_next_id = 1000;
    std::map<int, button_face> m_faces;
    std::map<int, std::function<void()>> m_commands;
    std::vector<std::function<bool(const QKeyEvent&)>> m_key_handlers;
    std::vector<std::function<void()>> m_timer_handlers;
    control_list m_controls;
    std::vector<QWidget*> m_tab_chain;
    toolbar* m_close_box = nullptr;
    platform::event m_close_event{platform::reset_mode::manual};
    std::function<void()> m_refit;
    QMetaObject::Connection m_focus_watch;
    int m_close_box_id = 0;
    int m_result = result_open;
    bool m_closed = false;
    int m_client_width = 0;
    int m_client_height = 0;
    int m_content = 0;
    int m_scroll = 0;
    int m_horizontal = 0;
    bool m_popup = false;
    bool m_placing = false;
    bool m_hot = false;
    bool m_capturing = false;
    bool m_dragging = false;
    int m_drag_y = 0;
    int m_drag_offset = 0;
    int m_timer = 0;
    colorref m_background;
};

}  // namespace ui
