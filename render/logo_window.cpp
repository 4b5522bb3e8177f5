// render/logo_window.cpp: the plasma logo widget.
#include "render/logo_window.h"

#include "render/canvas.h"
#include "render/image_lists.h"

#include <QEvent>
#include <QPainter>

namespace render {
namespace {

// Runs the logo from a timer: each tick derives the mood from the job counter and the pointer,
// steps the level, and renders the next indices for paintEvent to draw. The first paint creates
// the picture, and until then ticks stop the timer and show events do not start it. After that,
// showing the logo, restoring its window or entering it with the pointer wakes the timer.
constexpr int tick_ms = 41;
constexpr int program_icon = 7;

}  // namespace

logo_window::logo_window(const std::atomic<std::int32_t>& running_jobs, const std::atomic<bool>& animate,
                         QWidget* parent)
    : QWidget(parent), m_running_jobs(running_jobs), m_animate(animate)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_timer.setInterval(tick_ms);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void logo_window::wake()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void logo_window::apply_palette()
{
    QList<QRgb> table;
    table.reserve(256);
    for (const logo_colour& c : logo_palette(m_level))
        table.push_back(qRgb(c.red, c.green, c.blue));
    // Only the colour table is replaced; the pixels keep their indices and take the new colours at
    // the next paint.
    m_frame.setColorTable(table);
}

bool logo_window::can_be_seen() const
{
    return isVisible() && !window()->isMinimized();
}

void logo_window::tick()
{
    if (!can_be_seen() || m_frame.isNull()) {
        m_timer.stop();  // the first paint, or the logo shown again, wakes it
        return;
    }
    const bool busy = m_running_jobs.load() > 0 || m_hovered;
    const bool animate = m_animate.load();
    const int level = next_logo_level(m_level, busy, animate);
    const bool changed = level != m_level;
    m_level = level;
    if (changed)
        apply_palette();
    if (!animate) {
        // While busy the timer must keep running even without motion, because nothing but a tick
        // notices that the jobs ended or the pointer left. The tick that jumps from 0 to 40
        // repaints, and the following one stops the timer.
        if (!busy && !changed)
            m_timer.stop();  // a still, calm logo: the next wake() follows the mood
        if (changed)
            update();  // a still picture in the new mood
        return;
    }
    // The stride can exceed the width, as QImage pads rows to 4 bytes: a 50-pixel row takes 52.
    // The padding is rendered too, which is harmless.
    m_phases.render(m_frame.bits(), static_cast<int>(m_frame.bytesPerLine()), m_frame.height());
    update();
}

void logo_window::showEvent(QShowEvent*)
{
    QWidget* top = window();
    // Minimising or restoring changes the top-level window, not this child, so its events are
    // filtered. After a move to another window the old filter is removed first.
    if (top != this && top != m_watched) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        top->installEventFilter(this);
        m_watched = top;
    }
    if (!m_frame.isNull())
        wake();
}

bool logo_window::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_watched && (type == QEvent::WindowStateChange || type == QEvent::Show) && !m_frame.isNull() &&
        can_be_seen())
        wake();
    return QWidget::eventFilter(watched, event);
}

void logo_window::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.isNull() && width() > 0 && height() > 0) {
        m_frame = QImage(width(), height(), QImage::Format_Indexed8);
        if (!m_frame.isNull()) {
            apply_palette();
            // A new QImage holds uninitialised pixels, so one frame is rendered before it is
            // drawn.
            m_phases.render(m_frame.bits(), static_cast<int>(m_frame.bytesPerLine()), m_frame.height());
            wake();
        }
    }
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);  // no picture could be made
        return;
    }
    painter.drawImage(0, 0, m_frame);
    const QRect r = rect();
    // QRect::right() is left + width - 1, hence the + 1: a width of 60 puts the 16-pixel icon at
    // 22..37.
    painter.drawImage((r.left() + r.right() + 1) / 2 - 8, (r.top() + r.bottom() + 1) / 2 - 8,
                      ui::small_icons().icon(program_icon));
}

void logo_window::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    wake();
}

void logo_window::leaveEvent(QEvent*)
{
    m_hovered = false;
}

}  // namespace render
