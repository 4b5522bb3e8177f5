// render/render_window.cpp: paint and input of the render window.
#include "render/render_window.h"

#include "foundation/error_log.h"
#include "platform/virtual_keys.h"
#include "render/canvas_surface.h"
#include "render/colors.h"
#include "render/dialog_style_base.h"
#include "render/gl_backend.h"
#include "render/text_layout.h"

#include <QGestureEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPanGesture>

#include <algorithm>
#include <utility>
#include <chrono>

namespace render {
namespace {

constexpr std::uint32_t window_background = 0x777777;  // theme colour 3
constexpr std::uint32_t fallback_text_colour = 0x111111;  // theme colour 14

key_modifiers modifiers_of(Qt::KeyboardModifiers m)
{
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier)};
}

QPoint point_of(const QSinglePointEvent* event)
{
    return event->position().toPoint();
}

// Accepts a drag or drop with the view's action, or refuses it.
void answer(QDropEvent& event, Qt::DropAction action)
{
    // IgnoreAction is the view's way of refusing. The event is then ignored and its drop action is
    // left as it was.
    if (action == Qt::IgnoreAction) {
        event.ignore();
        return;
    }
    // The view may choose another action than the one proposed, and accept alone would report the
    // proposed one, so the choice is set first.
    event.setDropAction(action);
    event.accept();
}

double seconds_now()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so the difference between
    // two frames is never negative. Its zero point is arbitrary, so only differences mean
    // anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int vignette_extent(int width, int height)
{
    // An 800 x 600 canvas gives min(400, 96) = 96, and a 100 x 150 one gives min(50, 75) = 50. The
    // height branch meets 96 at 192, so the band does not jump while the window is resized. The
    // result is never more than half of either side, which paint_frame relies on.
    return std::min(width / 2, height < 192 ? height / 2 : 96);
}

void paint_without_gl(QPainter& painter, QSize size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), ui::qcolor_from_colorref(window_background));
    ui::draw_text(painter, render_window::no_gl_text, {32, 32, size.width() - 32, size.height() - 32}, 1,
                  ui::align_wrap_center, fallback_text_colour);
}

render_window::render_window(window_state_i& state, std::atomic<bool>& animate, const opengl_probe& opengl,
                             bool use_gpu, QWidget* parent)
    : QWidget(parent), m_state(state), m_animate(animate), m_use_gpu(use_gpu), m_opengl(opengl)
{
    setObjectName(QStringLiteral("TSVR_RENDER"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt sends moves only while a button is held, and neither the cursor nor the
    // view would follow a hovering pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Child widgets (a view's edits) sit on the dialog background with the
    // dialog text colour; edits included.
    QPalette palette = ui::dialog_palette(ui::theme_color(11));
    palette.setColor(QPalette::All, QPalette::Base, ui::qcolor_from_colorref(ui::theme_color(11)));
    setPalette(palette);
    // Qt sends QEvent::Gesture only for gestures grabbed here; event passes them on to
    // handle_gesture.
    grabGesture(Qt::PanGesture);
    // Asking has_answer first keeps the constructor from waiting for the probe. If the answer is
    // still due, make_surface is left to the parent or to setVisible.
    if (m_opengl.has_answer())
        make_surface();
    m_state.show_pointer(/*at_once=*/!m_animate.load());
}

void render_window::make_surface()
{
    if (m_surface_settled)
        return;
    // Set before the answer is looked at, so that a "no" is as final as a "yes" and is logged only
    // once.
    m_surface_settled = true;
    if (!m_opengl.available()) {
        te::log_line("render window: no OpenGL 3.3 context; showing the fallback text");
        return;
    }
    m_surface = new canvas_surface(*this);
    // The container takes the present size at once; later changes reach it through resizeEvent.
    m_surface->container().setGeometry(rect());
}

// The surface is made before the base class shows the widget. A widget without a parent is a
// window, so parentWidget() is only followed when there is one.
void render_window::setVisible(bool visible)
{
    // Only a window that shows now: a child of a hidden parent shows with
    // it, and the parent makes the surface before that.
    if (visible && (isWindow() || parentWidget()->isVisible()))
        make_surface();
    QWidget::setVisible(visible);
}

render_window::~render_window()
{
    close_surface();
}

// May be called twice: the destructor calls it again after an earlier close, finds m_surface null
// and returns after setting the two flags.
void render_window::close_surface()
{
    m_surface_settled = true;  // no surface is made after this
    m_surface_closed = true;
    if (!m_surface)
        return;
    // m_surface is cleared before anything is hidden or deleted, so a paint, resize or frame
    // request set off by these steps no longer reaches the dying surface. The container is fetched
    // next, while the surface it is reached through still exists.
    canvas_surface* surface = std::exchange(m_surface, nullptr);
    QWidget* container = &surface->container();
    // Paints asked for from here on find no surface; deleting it releases
    // the device with its context current, leaves no context current, and
    // drops the events posted to it. Its container goes with it: a
    // container whose window is gone must not be moved or laid out again.
    container->hide();
    delete surface;
    delete container;
}

void render_window::set_view(window_view_i* view)
{
    // The null view stands in for no view, so m_view is never null and the event handlers call it
    // unchecked.
    m_view = view ? view : &m_null_view;
    // The tool belongs to the view being left, so it is forgotten without a call to end or cancel.
    m_tool = nullptr;
}

void render_window::create_device()
{
    auto backend = gl_backend::make();
    // A failed backend is logged, and the canvas is then handed a null one in its place.
    if (!backend)
        te::log_line("render window: " + backend.text());
    m_canvas.create_device(backend ? std::move(*backend) : nullptr, m_use_gpu);
    // The canvas can tell whether it animates only once its device is made, so this follows
    // create_device. The pointer state set in the constructor used the earlier value of the switch
    // and is therefore set again.
    m_animate = m_canvas.animates();
    m_state.show_pointer(/*at_once=*/!m_animate.load());
}

void render_window::resize_canvas(int width, int height, double pixel_ratio)
{
    // The ratio goes first so that the resize already works with the new one.
    m_canvas.set_pixel_ratio(pixel_ratio);
    m_canvas.resize(width, height);
}

// Paints from back to front: backdrop, view, active tool, edge shadow, dimming. Each layer covers
// those before it, so the order of the calls decides what stays visible, and render_frame must
// come last to submit them all.
void render_window::paint_frame()
{
    const int w = m_canvas.width();
    const int h = m_canvas.height();
    m_canvas.begin_paint(seconds_now());
    const color backdrop{34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};
    m_canvas.fill_rect({0, 0, w, h}, backdrop, backdrop);
    m_view->render(m_canvas, m_tool);
    if (m_tool)
        m_tool->render(m_canvas);

    // While the items view is active the pointer's fade does not count. Otherwise the lower value
    // wins: a view fade of 200 with a pointer fade of 80 gives 80.
    const int fade = m_state.items_view_active() ? m_state.view_fade()
                                                 : std::min(m_state.view_fade(), m_state.pointer_fade());
    const int e = vignette_extent(w, h);
    pix::quadd band;
    // The corners of the inner rectangle, clockwise from the top left. At 800 x 600 with e = 96
    // they are (96, 96), (704, 96), (704, 504) and (96, 504). As e is at most half of each side,
    // opposite edges can meet but never cross.
    band.p = {pix::pointd{double(e), double(e)}, pix::pointd{double(w - e), double(e)}, pix::pointd{double(w - e), double(h - e)},
              pix::pointd{double(e), double(h - e)}};
    m_canvas.draw_shadow(band, e, fade, /*inner_edge=*/true);

    // Drawn after the shadow so that it darkens the whole picture. The value becomes the alpha of
    // black: 51 gives 0.2 and 255 hides everything, while 0 skips the call.
    if (const int dim = m_state.dim_value(); dim > 0)
        m_canvas.draw_shaded_rect({0, 0, w, h}, {0, 0, 0, dim / 255.0f});
    m_canvas.render_frame();
}

void render_window::request_frame()
{
    if (m_surface)
        m_surface->update();
    else
        update();
}

QImage render_window::grab_frame()
{
    if (m_surface)
        return m_surface->grab_frame();
    return grab().toImage();
}

void render_window::paintEvent(QPaintEvent*)
{
    if (m_surface || m_surface_closed)
        return;  // the surface paints, or the program is closing
    QPainter painter(this);
    paint_without_gl(painter, size());
}

void render_window::resizeEvent(QResizeEvent*)
{
    if (m_surface)
        m_surface->container().setGeometry(rect());
}

void render_window::focusInEvent(QFocusEvent*)
{
    m_view->set_focus(true);
}

void render_window::focusOutEvent(QFocusEvent*)
{
    m_view->set_focus(false);
}

void render_window::show_cursor(const QCursor& cursor)
{
    setCursor(cursor);
    // The pointer over the surface shows the surface container's cursor.
    if (m_surface)
        m_surface->container().setCursor(cursor);
}

void render_window::set_pointer_shown(bool shown)
{
    // A repeated call must not replace the cursor that the last move chose with the plain arrow.
    if (shown == m_pointer_shown)
        return;
    m_pointer_shown = shown;
    show_cursor(shown ? Qt::ArrowCursor : Qt::BlankCursor);
}

void render_window::update_cursor(QPoint point)
{
    if (!m_pointer_shown)
        return;
    // Asks for a tool first, in the same order as mousePressEvent, so the cursor shows what a
    // press at this place would start.
    if (window_tool_i* tool = m_view->tool_at(point)) {
        show_cursor(tool->cursor());
        return;
    }
    show_cursor(m_view->cursor_at(point));
}

void render_window::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint point = point_of(event);
    const key_modifiers modifiers = modifiers_of(event->modifiers());
    // A press taken by a tool is not reported to the view and leaves m_button_down unset, so its
    // release goes to the tool alone.
    if (window_tool_i* tool = m_view->tool_at(point)) {
        m_tool = tool;
        m_tool->begin(point, modifiers);
        show_cursor(m_tool->cursor());
        return;
    }
    m_view->on_mouse_down(point, modifiers);
    // Remembers that the view got the press. The second release of a double click comes without
    // one, and mouseReleaseEvent then keeps it from the view.
    m_button_down = true;
    show_cursor(Qt::ArrowCursor);
}

void render_window::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = point_of(event);
    if (m_tool) {
        m_tool->drag(point);
        return;
    }
    update_cursor(point);
    m_view->on_mouse_move(point, modifiers_of(event->modifiers()));
}

void render_window::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = point_of(event);
    const key_modifiers modifiers = modifiers_of(event->modifiers());
    // The side buttons are handled before the tool is looked at, so they neither end nor disturb a
    // drag. Back is reported as 1 and Forward as 2.
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        m_view->on_xbutton_up(event->button() == Qt::BackButton ? 1 : 2, modifiers);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tool) {
        // The tool is let go before end runs, so whatever end sets off finds no active tool in the
        // window.
        window_tool_i* tool = std::exchange(m_tool, nullptr);
        tool->end(point, modifiers);
        return;
    }
    update_cursor(point);
    if (m_button_down) {
        m_button_down = false;
        m_view->on_mouse_up(point, modifiers);
    }
}

// Qt sends this event in place of the second press, so the focus is taken here as well and
// mousePressEvent does not run for that click.
void render_window::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (m_tool) {
        // With m_tool cleared, the release that follows cannot also call end on the cancelled
        // tool.
        std::exchange(m_tool, nullptr)->cancel();
        m_state.request_repaint();
        return;
    }
    m_view->on_double_click(point_of(event), modifiers_of(event->modifiers()));
}

void render_window::leaveEvent(QEvent*)
{
    // The point (-1, -1) lies outside the window, so the cursor is chosen as for a pointer over
    // nothing. The event itself is not used, which lets changeEvent call this handler with an
    // event of another type.
    update_cursor({-1, -1});
    m_view->on_mouse_leave();
    m_state.request_repaint();
}

void render_window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // What the pointer lit (an item drawn enlarged, a lit button) would
    // stay, unchanging, beside the pop-up until the window is enabled again.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        leaveEvent(event);
}

void render_window::wheelEvent(QWheelEvent* event)
{
    // Qt gives 120 for one notch. Finer devices send less, and the division truncates toward zero:
    // 15 becomes 7 and -15 becomes -7.
    const int delta = event->angleDelta().y() / 2;
    m_view->on_mouse_wheel(event->position().toPoint(), delta, modifiers_of(event->modifiers()));
}

void render_window::keyPressEvent(QKeyEvent* event)
{
    if (!m_view->has_focus())
        return;
    m_view->on_key_down(platform::virtual_key(event->key()), modifiers_of(event->modifiers()));
}

void render_window::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = m_view->drag_enter(*event->mimeData(), modifiers_of(event->modifiers()),
                                                     event->position().toPoint(), event->possibleActions());
    answer(*event, action);
}

void render_window::dragMoveEvent(QDragMoveEvent* event)
{
    // No mime data is passed while the drag moves, so whatever the view needs to know about it
    // must be kept from drag_enter.
    const Qt::DropAction action =
        m_view->drag_over(modifiers_of(event->modifiers()), event->position().toPoint(), event->possibleActions());
    answer(*event, action);
}

void render_window::dragLeaveEvent(QDragLeaveEvent*)
{
    m_view->drag_leave();
}

void render_window::dropEvent(QDropEvent* event)
{
    const Qt::DropAction action = m_view->drop(*event->mimeData(), modifiers_of(event->modifiers()),
                                               event->position().toPoint(), event->possibleActions());
    answer(*event, action);
}

// Turns a pan into on_pan_begin, on_pan and on_pan_end calls on the view, giving the fixed start
// and the current point. Returns false for a gesture event without a pan, which event then leaves
// to QWidget.
bool render_window::handle_gesture(QEvent* event)
{
    auto* gestures = static_cast<QGestureEvent*>(event);
    auto* pan = static_cast<QPanGesture*>(gestures->gesture(Qt::PanGesture));
    if (!pan)
        return false;
    // The offset counts from the start of the pan: a start of (200, 300) and an offset of (-40,
    // 10) give (160, 310). When a pan has just started, m_gesture_start is still that of the
    // previous one, but that case does not use this point.
    const QPoint current = m_gesture_start + pan->offset().toPoint();
    switch (pan->state()) {
    case Qt::GestureStarted:
        // The hot spot and the cursor position are both screen coordinates, so the fallback keeps
        // to the same system.
        m_gesture_start = pan->hasHotSpot() ? pan->hotSpot().toPoint() : QCursor::pos();
        m_view->on_pan_begin(m_gesture_start);
        break;
    case Qt::GestureFinished:
    // A cancelled pan ends like a finished one, so the view is not left in the middle of a pan.
    case Qt::GestureCanceled: m_view->on_pan_end(m_gesture_start, current); break;
    default: m_view->on_pan(m_gesture_start, current); break;
    }
    gestures->accept(pan);
    return true;
}

bool render_window::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture && handle_gesture(event))
        return true;
    return QWidget::event(event);
}

}  // namespace render
