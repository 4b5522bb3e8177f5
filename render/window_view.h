// render/window_view.h: what the render window needs of the program above
// it, as interfaces that the views and the browsing state implement: the
// active view (window_view_i), the mouse tool that holds the pointer from
// a press to its release (window_tool_i), and the fades the window reads
// (window_state_i). Each has a do-nothing null_ implementation.
// Points are window coordinates in pixels; modifiers are {control, shift}.
// User-interface thread only.
#pragma once

#include <QCursor>
#include <QPoint>

class QMimeData;

namespace render {

class canvas;

struct key_modifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
};

// A mouse interaction that holds the pointer from press to release.
class window_tool_i {
public:
    virtual ~window_tool_i() = default;
    virtual void begin(QPoint point, key_modifiers modifiers) = 0;
    virtual QCursor cursor() const = 0;
    virtual void render(canvas& target) = 0;
    virtual void drag(QPoint point) = 0;
    virtual void end(QPoint point, key_modifiers modifiers) = 0;
    virtual void cancel() = 0;
};

// The active view.
class window_view_i {
public:
    virtual ~window_view_i() = default;
    // The focus flag: keys reach the view only while it is set.
    virtual bool has_focus() const = 0;
    virtual void set_focus(bool focus) = 0;
    // The tool that a press at `point` starts, or null (the view owns it).
    virtual window_tool_i* tool_at(QPoint point) = 0;
    // The cursor to show over `point`.
    virtual QCursor cursor_at(QPoint point) = 0;
    // Draws the view (and knows the tool holding the pointer, or null).
    virtual void render(canvas& target, window_tool_i* tool) = 0;
    virtual void on_mouse_down(QPoint point, key_modifiers modifiers) = 0;
    virtual void on_mouse_up(QPoint point, key_modifiers modifiers) = 0;
    virtual void on_double_click(QPoint point, key_modifiers modifiers) = 0;
    virtual void on_mouse_move(QPoint point, key_modifiers modifiers) = 0;
    virtual void on_mouse_leave() = 0;
    // `delta` is half the wheel's angle in eighths of a degree (60 a notch).
    virtual void on_mouse_wheel(QPoint point, int delta, key_modifiers modifiers) = 0;
    // `button` 1 for the first extra (back) button, 2 for the second.
    virtual void on_xbutton_up(int button, key_modifiers modifiers) = 0;
    // `key` is a virtual-key number (platform/virtual_keys.h).
    virtual void on_key_down(int key, key_modifiers modifiers) = 0;
    // A command from a child widget of the window: its control id and its
    // notification code (0 a click).
    virtual void on_command(int id, int code) = 0;
    // A touch pan: its start, and the current point (global coordinates).
    virtual void on_pan_begin(QPoint start) = 0;
    virtual void on_pan(QPoint start, QPoint current) = 0;
    virtual void on_pan_end(QPoint start, QPoint current) = 0;
    // Drag and drop: the action the view takes (Qt::IgnoreAction refuses).
    virtual Qt::DropAction drag_enter(const QMimeData& data, key_modifiers modifiers, QPoint point,
                                      Qt::DropActions offered) = 0;
    virtual Qt::DropAction drag_over(key_modifiers modifiers, QPoint point, Qt::DropActions offered) = 0;
    virtual void drag_leave() = 0;
    virtual Qt::DropAction drop(const QMimeData& data, key_modifiers modifiers, QPoint point,
                                Qt::DropActions offered) = 0;
};

// The view of an empty window: draws nothing, takes nothing.
class null_window_view : public window_view_i {
public:
    bool has_focus() const override { return m_focus; }
    void set_focus(bool focus) override { m_focus = focus; }
    window_tool_i* tool_at(QPoint) override { return nullptr; }
    QCursor cursor_at(QPoint) override { return Qt::ArrowCursor; }
    void render(canvas&, window_tool_i*) override {}
    void on_mouse_down(QPoint, key_modifiers) override {}
    void on_mouse_up(QPoint, key_modifiers) override {}
    void on_double_click(QPoint, key_modifiers) override {}
    void on_mouse_move(QPoint, key_modifiers) override {}
    void on_mouse_leave() override {}
    void on_mouse_wheel(QPoint, int, key_modifiers) override {}
    void on_xbutton_up(int, key_modifiers) override {}
    void on_key_down(int, key_modifiers) override {}
    void on_command(int, int) override {}
    void on_pan_begin(QPoint) override {}
    void on_pan(QPoint, QPoint) override {}
    void on_pan_end(QPoint, QPoint) override {}
    Qt::DropAction drag_enter(const QMimeData&, key_modifiers, QPoint, Qt::DropActions) override
    {
        return Qt::IgnoreAction;
    }
    Qt::DropAction drag_over(key_modifiers, QPoint, Qt::DropActions) override { return Qt::IgnoreAction; }
    void drag_leave() override {}
    Qt::DropAction drop(const QMimeData&, key_modifiers, QPoint, Qt::DropActions) override
    {
        return Qt::IgnoreAction;
    }

private:
    bool m_focus = false;
};

// The browsing state's fades as the window reads them (each 0..255).
class window_state_i {
public:
    virtual ~window_state_i() = default;
    // The view's fade-in, the pointer's fade and the dimming under pop-ups.
    virtual int view_fade() const = 0;
    virtual int pointer_fade() const = 0;
    virtual int dim_value() const = 0;
    // True while the thumbnail grid is the active view.
    virtual bool items_view_active() const = 0;
    // The pointer fade's target becomes 255 (and its value too when
    // `at_once`).
    virtual void show_pointer(bool at_once) = 0;
    // Asks for a new paint soon (through the main loop).
    virtual void request_repaint() = 0;
};

// Fully shown, nothing dimmed, repaints ignored.
class null_window_state : public window_state_i {
public:
    int view_fade() const override { return 255; }
    int pointer_fade() const override { return 255; }
    int dim_value() const override { return 0; }
    bool items_view_active() const override { return false; }
    void show_pointer(bool) override {}
    void request_repaint() override {}
};

}  // namespace render
