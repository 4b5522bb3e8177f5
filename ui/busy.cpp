// ui/busy.cpp: the waiting panel.
#include "ui/busy.h"

#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"
#include "ui/control_host.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace ui {

// Paints the waiting panel and works out where its moving block stands. The position comes from
// the clock alone, so nothing is advanced between frames: the timer handler that bind installs
// only asks the host to repaint, and draw reads the time anew. measure has to run before draw,
// which centres the text by the size kept there.
std::optional<int> busy_block_left(std::uint64_t milliseconds, int width)
{
    const int span = width - 4;
    // A span of 0 would divide by zero below, and a negative one would become a huge unsigned
    // number. At width 104 the span is 100, so 5000 ms gives 250 mod 100 = 50.
    if (span <= 0)
        return std::nullopt;
    return static_cast<int>((milliseconds / 20) % static_cast<std::uint64_t>(span));
}

Busy::Busy(control_host&, int icon, std::string text) : m_text(std::move(text)), m_icon(icon) {}

void Busy::bind(control_host& host)
{
    // The handler shares ownership of the panel but only watches the host, which reads as null
    // once destroyed.
    auto self = shared_from_this();
    QPointer<control_host> window(&host);
    host.add_timer_handler([self, window] {
        if (window)
            window->update();
    });
}

pix::sizei Busy::measure(const measure_context&, int available)
{
    if (available != m_measured_width) {
        m_text_size = measure_text(m_text, 0, align_wrap, available - 32);
        m_measured_width = available;
    }
    return {available, std::max(m_text_size.cy + 8, 64)};
}

void Busy::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    QPainter& painter = context.painter();
    painter.fillRect(QRect(r.left, r.bottom - 8, r.width(), 8),
                     qcolor_from_colorref(add_to_channels(theme_color(11), 32)));
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    if (const auto block = busy_block_left(static_cast<std::uint64_t>(now.count()), r.width()))
        painter.fillRect(QRect(r.left + *block, r.bottom - 6, 32, 4), qcolor_from_colorref(theme_color(10)));
    int text_left = r.left;
    const int text_bottom = r.bottom - 16;
    if (m_icon != -1) {
        draw_icon(painter, m_icon, r.left + 8, (r.top + text_bottom - 32) / 2, /*small=*/false, false, false);
        text_left += 48;
    }
    const int top = r.top + (text_bottom - m_text_size.cy - r.top) / 2;
    context.draw_text(m_text, {text_left, top, r.right, text_bottom}, 0, align_wrap, 0);
}

}  // namespace ui
