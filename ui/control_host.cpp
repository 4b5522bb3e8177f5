// ui/control_host.cpp: layout, painting, scrolling and routing of the
// dialog host.
#include "ui/control_host.h"

#include "render/colors.h"
#include "render/dialog_style_base.h"
#include "render/icon_numbers.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "ui/host_layout.h"
#include "ui/toolbar.h"
#include "ui/window_pos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include <algorithm>

namespace ui {

namespace {

constexpr int timer_ms = 100;
constexpr pix::sizei close_button_size{24, 24};

}  // namespace

control_host::control_host(QWidget* parent) : QWidget(parent), m_background(theme_color(11))
{
    setObjectName(QStringLiteral("TSVR_HOST"));
    setFont(get_font(0));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPalette(dialog_palette(m_background));
    // The close toolbar in a pop-up's top-right corner: icon 7, command 2.
    m_close_box = new toolbar(this, /*large_icons=*/false, close_button_size);
    m_close_box->setObjectName(QStringLiteral("TSVR_CLOSEBOX"));
    m_close_box->setFocusPolicy(Qt::NoFocus);
    m_close_box->add_buttons({{.image = te::icon::program, .command = id_cancel}});
    m_close_box->set_command_handler([this](int id) { command(id, command_clicked); });
    m_close_box->hide();
    m_close_box_id = m_next_id++;
    m_focus_watch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focus_moved(now); });
}

control_host::~control_host()
{
    // Children going may move the focus; this object no longer lays out.
    disconnect(m_focus_watch);
    clear_handlers();
    m_controls.clear();
}

void control_host::clear_handlers()
{
    m_faces.clear();
    m_commands.clear();
    m_key_handlers.clear();
    m_timer_handlers.clear();
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
}

void control_host::set_controls(const control_list& controls)
{
    clear_handlers();
    m_result = result_open;
    m_scroll = 0;
    m_horizontal = 0;
    m_content = 0;
    const control_list old = m_controls;  // kept alive while their widgets go
    m_tab_chain.clear();  // a focus moving meanwhile scrolls nothing
    for (const auto& control : old)
        control->destroy_windows();
    m_controls = controls;
    for (const auto& control : m_controls)
        control->bind(*this);
    m_faces[m_close_box_id] = {};
}

void control_host::show_controls(const control_list& controls, int width)
{
    m_result = result_open;
    reset_close();
    if (!isVisible()) {
        m_client_width = width;
        m_client_height = 1000;
    }
    set_controls(controls);
    relayout();
    if (m_refit)
        m_refit();
    focus_first_input();
}

void control_host::relayout()
{
    layout(measure_context{});
}

void control_host::relayout_and_refit()
{
    relayout();
    if (m_refit)
        m_refit();
}

void control_host::layout(const measure_context& context)
{
    const stacked_controls stack = stack_controls(
        static_cast<int>(m_controls.size()), [this](int i) { return m_controls[i]->visible(); },
        [&](int i, int available) { return m_controls[i]->measure(context, available); }, m_client_width,
        m_content, m_client_height);
    std::size_t next = 0;
    for (const auto& control : m_controls)
        if (control->visible())
            control->set_bounds(stack.bounds[next++]);
    m_content = stack.content_height;
    m_horizontal = centring_offset(stack.widest, m_client_width);
    m_scroll = clamp_scroll(m_scroll, m_content, m_client_height);

    const QPoint offset = paint_offset();
    window_pos batch(offset.x(), offset.y());
    const pix::sizei close_extent = measure_toolbar(*m_close_box);
    m_close_box->setGeometry(m_client_width - close_extent.cx - 8, 8, close_extent.cx, close_extent.cy);
    for (const auto& control : m_controls)
        control->position_windows(context, batch);
    m_tab_chain = batch.windows();
    m_placing = true;  // a focus moved by hiding a window does not lay out again
    batch.apply();
    m_placing = false;
    update();
}

QPoint control_host::paint_offset() const
{
    if (m_content > m_client_height)
        return {m_horizontal, clamp_scroll(m_scroll, m_content, m_client_height)};
    return {0, 0};
}

void control_host::set_background(colorref colour)
{
    m_background = colour;
    setPalette(dialog_palette(colour));
    update();
}

void control_host::set_popup(bool popup)
{
    m_popup = popup;
    m_close_box->setVisible(popup);
    m_close_box->raise();
}

void control_host::add_key_handler(std::function<bool(const QKeyEvent&)> handler)
{
    m_key_handlers.push_back(std::move(handler));
}

void control_host::add_timer_handler(std::function<void()> handler)
{
    m_timer_handlers.push_back(std::move(handler));
    // The 100 ms timer runs only while a control has a handler on it
    // (clear_handlers stops it), so an idle dialog or page never wakes.
    if (m_timer == 0)
        m_timer = startTimer(timer_ms);
}

void control_host::add_command_handler(int id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void control_host::set_button_face(int id, int icon, std::string detail)
{
    m_faces[id] = {icon, std::move(detail)};
}

const button_face* control_host::face(int id) const
{
    const auto found = m_faces.find(id);
    return found == m_faces.end() ? nullptr : &found->second;
}

bool control_host::command(int id, int code)
{
    if (id == id_ok || id == id_cancel || id == id_abort) {
        if (code == command_clicked)
            finish(id);
        return true;
    }
    if (code != 0 && code != 2)
        return false;
    const auto found = m_commands.find(id);
    if (found == m_commands.end())
        return false;
    const auto handler = found->second;  // the handler may replace the controls
    handler();
    return true;
}

bool control_host::dispatch_key(const QKeyEvent& event)
{
    const auto handlers = m_key_handlers;
    return std::any_of(handlers.begin(), handlers.end(), [&](const auto& handler) { return handler(event); });
}

void control_host::finish(int result)
{
    m_result = result;
    close_dialog();
}

void control_host::close_dialog()
{
    m_closed = true;
    m_close_event.set();
}

void control_host::reset_close()
{
    m_closed = false;
    m_close_event.reset();
}

void control_host::scroll_to(int offset)
{
    const int wanted = clamp_scroll(offset, m_content, m_client_height);
    if (wanted == m_scroll || m_client_height <= 0)
        return;
    m_scroll = wanted;
    relayout();
}

void control_host::scroll_into_view(QWidget* child)
{
    if (!child || child->parentWidget() != this)
        return;
    const QRect r = child->geometry();
    if (r.top() < 0)
        scroll_to(m_scroll + r.top());
    else if (r.top() + r.height() > m_client_height)
        scroll_to(m_scroll + r.top() + r.height() - m_client_height);
}

void control_host::focus_moved(QWidget* now)
{
    if (m_placing || !now || !(is_edit_window(now) || qobject_cast<QAbstractButton*>(now)))
        return;
    QWidget* child = now;
    while (child && child->parentWidget() != this)
        child = child->parentWidget();
    // Only the controls' laid-out windows (not the close box, not while the
    // controls are replaced).
    if (child && std::find(m_tab_chain.begin(), m_tab_chain.end(), child) != m_tab_chain.end())
        scroll_into_view(child);
}

void control_host::scroll_to_control(const control_base& control)
{
    const bool listed = std::any_of(m_controls.begin(), m_controls.end(),
                                    [&](const auto& c) { return c.get() == &control; });
    if (listed && control.visible())
        scroll_to(control.bounds().top - 32);
}

void control_host::focus_first_input()
{
    for (QWidget* window : m_tab_chain) {
        const bool input = is_edit_window(window) || qobject_cast<QAbstractButton*>(window);
        if (!input || !window->isEnabled() || !window->isVisibleTo(this))
            continue;
        window->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(window))
            edit->selectAll();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(window))
            text->selectAll();
        return;
    }
}

void control_host::paintEvent(QPaintEvent* event)
{
    draw_context context(*this);
    QPainter& painter = context.painter();
    painter.fillRect(event->rect(), qcolor_from_colorref(m_background));
    const QPoint offset = paint_offset();
    for (const auto& control : m_controls)
        if (control->visible())
            control->draw(context, offset);
    if (m_content <= m_client_height)
        return;
    if (m_hot || m_dragging)
        painter.fillRect(QRect(m_client_width - scroll_strip_width, 0, scroll_strip_width, m_client_height),
                         qcolor_from_colorref(0x333333));
    const pix::recti thumb = scroll_thumb(m_scroll, m_content, m_client_height, m_client_width, m_hot || m_dragging);
    painter.fillRect(QRect(thumb.left, thumb.top, thumb.width(), thumb.height()),
                     qcolor_from_colorref(pick_state_color(false, m_dragging, theme_color(9))));
}

void control_host::resizeEvent(QResizeEvent*)
{
    m_client_width = width();
    m_client_height = height();
    relayout();
}

void control_host::wheelEvent(QWheelEvent* event)
{
    if (m_content <= m_client_height) {
        event->ignore();
        return;
    }
    scroll_to(m_scroll - event->angleDelta().y() / 2);
    event->accept();
}

void control_host::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_capturing)
        return;
    const int x = static_cast<int>(event->position().x());
    if (x > m_client_width - scroll_strip_width && m_content > m_client_height) {
        m_drag_y = static_cast<int>(event->position().y());
        m_drag_offset = m_scroll;
        m_dragging = true;
    }
    m_capturing = true;
    if (m_popup && !m_dragging)
        event->ignore();  // the pop-up is dragged by any empty spot
}

void control_host::mouseMoveEvent(QMouseEvent* event)
{
    const int y = static_cast<int>(event->position().y());
    if (m_dragging) {
        const long long moved = static_cast<long long>(y - m_drag_y) * m_content;
        scroll_to(m_drag_offset + static_cast<int>(m_client_height > 0 ? moved / m_client_height : 0));
        return;
    }
    if (m_popup)
        event->ignore();
    const bool hot = event->position().x() > m_client_width - scroll_strip_width;
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void control_host::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_capturing)
        return;
    m_capturing = false;
    m_dragging = false;
    m_drag_y = 0;
    update();
}

void control_host::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
}

void control_host::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return;
    const auto handlers = m_timer_handlers;
    for (const auto& handler : handlers)
        handler();
}

}  // namespace ui
