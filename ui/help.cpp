// ui/help.cpp: the help text band.
#include "ui/help.h"

#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"

#include <algorithm>

namespace ui {

// Measures and paints a wrapped paragraph on a filled band. The height from measure leaves three
// margins beside the text, and draw measures the text again at the band's width less the text
// inset to centre the block.
Help::Help(control_host&, std::string text) : m_text(std::move(text)) {}

pix::sizei Help::measure(const measure_context& context, int available)
{
    const int width = std::clamp(available, 100, 500);
    return {width, measure_text(m_text, 0, align_wrap, width).cy + 3 * context.margin};
}

void Help::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    context.painter().fillRect(QRect(r.left, r.top, r.width(), r.height()), qcolor_from_colorref(theme_color(13)));
    const pix::sizei text = measure_text(m_text, 0, align_wrap, r.width() - draw_context::text_inset);
    // In a band from 0 to 400 a text 300 wide starts at 200 - 150 = 50.
    const int left = (r.left + r.right) / 2 - text.cx / 2;
    const int top = (r.top + r.bottom) / 2 - text.cy / 2;
    context.draw_text(m_text, {left, top, left + text.cx, top + text.cy}, 0, align_wrap, theme_color(7));
}

}  // namespace ui
