// ui/title.cpp: the heading control.
#include "ui/title.h"

#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"

#include <algorithm>

namespace ui {

namespace {
// Wraps a heading in the larger font, puts an icon beside it or rules around it, and stacks child
// controls below. measure caches the text size and one size for each child; set_bounds turns those
// sizes into rectangles, and draw places the rules by the same cached text size, so measure has to
// run before both. The scroll or drawing offset is applied only at paint time and handed on to the
// children.
constexpr int icon_column = 48;
constexpr int child_gap = 8;
}  // namespace

Title::Title(control_host&, int icon, std::string text) : m_text(std::move(text)), m_icon(icon) {}

Title::Title(control_host&, std::string text, bool rules) : m_text(std::move(text)), m_rules(rules) {}

pix::sizei Title::measure(const measure_context& context, int available)
{
    m_text_size = measure_text(m_text, 1, align_wrap, available - icon_column);
    int width = m_text_size.cx + icon_column;
    int height = m_text_size.cy;
    // One slot for each child, in the same order, so that set_bounds can match them by index; null
    // and invisible children are skipped below and keep an empty size.
    m_child_sizes.assign(children.size(), pix::sizei{});
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i] || !children[i]->visible())
            continue;
        const pix::sizei size = children[i]->measure(context, available - child_gap);
        width = std::max(width, size.cx + child_gap);
        m_child_sizes[i] = size;
        height += size.cy + child_gap;
    }
    return {width, height + child_gap};
}

void Title::set_bounds(const pix::recti& r)
{
    m_bounds = {r.left, r.top, r.right, r.top + m_text_size.cy};
    const int x = r.left + child_gap;
    int y = r.top + m_text_size.cy + child_gap;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i])
            continue;
        // A child added since the last measure has no slot yet and gets an empty rectangle.
        const pix::sizei size = i < m_child_sizes.size() ? m_child_sizes[i] : pix::sizei{};
        children[i]->set_bounds({x, y, x + size.cx, y + size.cy});
        y += size.cy + child_gap;
    }
}

void Title::bind(control_host& host)
{
    for (const auto& child : children)
        if (child)
            child->bind(host);
}

// Hidden children are passed on too, unlike in draw; only null entries are left out.
void Title::position_windows(const measure_context& context, window_pos& batch)
{
    for (const auto& child : children)
        if (child)
            child->position_windows(context, batch);
}

void Title::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    int text_left = r.left;
    if (m_icon >= 0) {
        draw_icon(context.painter(), m_icon, r.left, (r.top + r.bottom - 32) / 2, /*small=*/false, false, false);
        text_left = r.left + icon_column;
    }
    context.draw_text(m_text, {text_left, r.top, r.right, r.bottom}, 1, align_wrap, theme_color(8));
    if (m_rules) {
        const QColor colour = qcolor_from_colorref(average(theme_color(11), theme_color(8)));
        const int y = r.top + m_text_size.cy / 2;
        const auto bar = [&](int left, int right) {
            if (left < right)
                context.painter().fillRect(QRect(left, y, right - left, 3), colour);
        };
        // With r.left 50, r.right 400 and text 100 wide, the bars run from -950 to 42 and from 158
        // to 1400, well past the control's own bounds.
        bar(r.left - 1000, r.left - 8);
        bar(r.left + m_text_size.cx + 8, r.right + 1000);
    }
    for (const auto& child : children)
        if (child && child->visible())
            child->draw(context, offset);
}

}  // namespace ui
