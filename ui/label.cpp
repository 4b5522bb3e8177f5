// ui/label.cpp: the wrapped text control.
#include "ui/label.h"

#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"

#include <algorithm>

namespace ui {

// Measures and paints one wrapped text: measure reports the size to the layout, and draw wraps the
// text again for the bounds it was given.
Label::Label(control_host&, std::string text, int kind) : m_text(std::move(text)), m_kind(kind) {}

pix::sizei Label::measure(const measure_context& context, int available)
{
    const int width = std::clamp(available, 100, 500);
    // An offer of 60 gives 100 and one of 800 gives 500, so the result can be wider than the
    // offer.
    const pix::sizei text = measure_text(m_text, m_kind, align_wrap, width);
    return {width, text.cy + 2 * context.margin};
}

void Label::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    if (m_background != no_background)
        context.painter().fillRect(QRect(r.left, r.top, r.width(), r.height()), qcolor_from_colorref(m_background));
    const pix::sizei text = measure_text(m_text, m_kind, align_wrap, r.width() - draw_context::text_inset);
    // Bounds from 10 to 50 with text 20 high give y = 30 - 10 = 20.
    const int y = (r.top + r.bottom) / 2 - text.cy / 2;
    context.draw_text(m_text, {r.left, y, r.left + text.cx, y + text.cy}, m_kind, align_wrap, theme_color(8));
}

}  // namespace ui
