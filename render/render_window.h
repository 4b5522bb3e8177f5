// render/render_window.h: the widget that fills the main window's content
// area. It hosts the canvas on an OpenGL surface, paints a frame whenever Qt
// asks for one by letting the active view draw, and turns mouse, keyboard,
// touch-pan and drop input into calls of the active view or of the tool that
// holds the pointer:
//  1. A press that a tool takes (window_view_i::tool_at) gives the tool the
//     pointer until the release (tool end) or a double click (tool cancel);
//     meanwhile moves go only to the tool and the cursor is the tool's.
//  2. A press that no tool takes goes to the view; its release goes to the
//     view only after such a press.
//  3. Wheel notches of 120 reach the view as 60.
//  4. Keys reach the view only while its focus flag is set.
//  5. Every frame is drawn whole, straight onto the window's own OpenGL
//     surface (render/canvas_surface.h), and requests made before it is
//     drawn fold into it.
// When no OpenGL 3.3 context can be made the window paints a short
// explanation instead, and input still reaches the view.
// User-interface thread only.
#pragma once

#include "render/canvas.h"
#include "render/opengl_probe.h"
#include "render/window_view.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <optional>

namespace render {

class canvas_surface;

// The width of the darkened band along the window's edges: half the
// smaller side when the canvas is less than 192 high, else 96 (never more
// than half the width).
int vignette_extent(int width, int height);

class render_window : public QWidget {
public:
    // The text shown when OpenGL cannot be used.
    static constexpr const char* no_gl_text =
        "Sadly OpenGL on this computer does not support enough features to allow Tessavorin to function "
        "correctly.";

    // `state` and `animate` must outlive the window; `animate` (the run's
    // animation switch, app_context::animate) takes the canvas's choice
    // when the canvas makes its device. When `opengl` answers that no
    // OpenGL 3.3 core context can be made the window never makes a canvas
    // device and paints no_gl_text. A probe still asking is waited for only
    // by make_surface (or when the window shows), so that the window can be
    // built meanwhile. `use_gpu` is the "UseGpu" setting.
    render_window(window_state_i& state, std::atomic<bool>& animate, const opengl_probe& opengl, bool use_gpu,
                  QWidget* parent = nullptr);
    ~render_window() override;

    // Takes the probe's answer (waiting for it) and makes the OpenGL surface
    // when it is yes; once, later calls do nothing. A parent calls it before
    // it shows itself, as the surface must exist when the top-level window
    // is made; a window shown on its own does so as it shows.
    void make_surface();

    // Ends the OpenGL surface while the window's native windows still
    // exist, as the program closes: the canvas device is released with the
    // surface's context current, no context is left current on this
    // thread, and the surface goes with every paint and expose posted to it,
    // so none reaches a window or context that the close destroys. The
    // window paints nothing afterwards and never makes a surface again.
    void close_surface();
    // True once close_surface ran.
    bool surface_closed() const { return m_surface_closed; }

    // Makes `view` the active view (null: an empty view); it must outlive its
    // time as the active view. A tool of the previous view is dropped.
    void set_view(window_view_i* view);

    // A command from a child widget (control `id`, notification `code`):
    // handed to the active view.
    void command(int id, int code) { m_view->on_command(id, code); }

    // Asks for a new frame: the canvas (or the fallback text) is painted
    // again at the event loop's next pass. Requests before then fold into one.
    void request_frame();

    // The last frame drawn, as the surface holds it (device pixels); the
    // window's own picture without OpenGL. A frame is drawn first when
    // none was yet.
    QImage grab_frame();

    // Hides the pointer over the window (a blank cursor; moves then change
    // no cursor) or shows it again as the arrow, until the next move
    // chooses the cursor for its place. The frame hides it while the
    // controls are faded out.
    void set_pointer_shown(bool shown);
    bool pointer_shown() const { return m_pointer_shown; }

    render::canvas& canvas() { return m_canvas; }
    // True while frames are drawn with OpenGL.
    bool draws_with_gpu() const { return m_canvas.device() != nullptr; }

    // Draws one frame on the canvas and submits it (the surface calls this
    // with its context current).
    void paint_frame();
    // Called by the surface when its context exists: makes the device.
    void create_device();
    // Called by the surface when its size (logical pixels) or its device
    // pixel ratio changes.
    void resize_canvas(int width, int height, double pixel_ratio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Disabled (a pop-up disables the main window), the view hears of the
    // pointer no more: it is told the pointer left.
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    void setVisible(bool visible) override;

private:
    // Shows `cursor` over the window and its surface.
    void show_cursor(const QCursor& cursor);
    void update_cursor(QPoint point);
    bool handle_gesture(QEvent* event);

    window_state_i& m_state;
    std::atomic<bool>& m_animate;
    bool m_use_gpu;
    render::canvas m_canvas;
    null_window_view m_null_view;
    window_view_i* m_view = &m_null_view;
    window_tool_i* m_tool = nullptr;  // owned by the view
    opengl_probe m_opengl;
    bool m_surface_settled = false;       // make_surface took the answer
    bool m_surface_closed = false;        // close_surface ran: nothing is painted any more
    canvas_surface* m_surface = nullptr;  // in a child container; null without OpenGL
    bool m_pointer_shown = true;
    bool m_button_down = false;
    QPoint m_gesture_start;
};

// Paints no_gl_text on the window background (the fallback paint).
void paint_without_gl(QPainter& painter, QSize size);

}  // namespace render
