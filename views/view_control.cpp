/*
 * Centres a block of interface elements in a rectangle, tracks the clickable one under the pointer
 * and paints the result. layout must run first: it stores the bounds that the pointer methods and
 * draw rely on. hover aims the host's hover fade, which draw reads back as the highlight's
 * strength.
 */
#include "views/view_control.h"

#include "foundation/arithmetic.h"
#include "render/canvas.h"

#include <algorithm>

namespace te {
namespace {

// The float divisor matters: integer division would make both levels 0.
constexpr float highlight = 233 / 255.0f;
constexpr float text_grey = 17 / 255.0f;

QPoint qpoint(pix::pointi p)
{
    return {p.x, p.y};
}

// The bounds of the first clickable element holding `p`; all zero when none.
pix::recti clickable_under(const ui::ui_elements& elements, pix::pointi p)
{
    for (const ui::ui_element& e : elements.entries)
        if (e.on_click && e.bounds.contains(p))
            return e.bounds;
    return {};
}

}  // namespace

int control_content_width(int width)
{
    // Width 600 gives 400 (two thirds), 900 gives 500 (the cap), and 150 gives 86 (the margin of
    // 64).
    return std::min({width * 2 / 3, width - 64, 500});
}

void view_control::layout(const ui::measure_context& context, const pix::recti& bounds)
{
    m_bounds = bounds;
    // The remembered rectangle belongs to the old positions; the next hover finds it anew.
    m_hover = {};
    const pix::sizei block =
        m_layout.measure(m_elements, context, control_content_width(bounds.width()), 0, /*two_columns=*/true);
    const int left = (bounds.left + bounds.right) / 2 - block.cx / 2;
    const int top = (bounds.top + bounds.bottom) / 2 - block.cy / 2;
    m_layout.layout(m_elements, context, {left, top, left + block.cx, top + block.cy}, 0, /*two_columns=*/true);
}

pix::sizei view_control::measure(const ui::measure_context& context, pix::sizei available)
{
    const pix::sizei block =
        m_layout.measure(m_elements, context, control_content_width(available.cx), 0, /*two_columns=*/true);
    // Claims the whole offered width but only the block's height plus 24; the offered height is
    // not used.
    return {available.cx, block.cy + 24};
}

void view_control::hover(pix::pointi p, bool taken)
{
    if (taken || m_bounds.is_empty())
        return;
    const pix::recti under = clickable_under(m_elements, p);
    // Moves within one element end here, without aiming the fade again or repainting.
    if (under == m_hover)
        return;
    m_hover = under;
    m_host.aim_fade(view_fade::hover, m_hover.is_empty() ? 0 : 255);
    m_host.request_repaint();
}

bool view_control::hit_test(pix::pointi p) const
{
    return m_bounds.contains(p) && m_elements.can_click(qpoint(p));
}

void view_control::click(pix::pointi p)
{
    if (m_bounds.contains(p))
        m_elements.click(qpoint(p));
}

void view_control::draw(render::canvas& target, const render::color& background, int alpha)
{
    if (alpha < 1)
        return;
    if (!m_hover.is_empty()) {
        // The highlight never exceeds the control's own opacity: fade 255 with alpha 200 gives
        // 150.
        const int a = mul_div(std::min(m_host.fade(view_fade::hover), alpha), 3, 4);
        const render::color edge{highlight, highlight, highlight, a / 255.0f};
        const pix::recti r{m_hover.left - 2, m_hover.top - 2, m_hover.right + 2, m_hover.bottom + 2};
        target.draw_shaded_rect(r, edge);
    }
    // Painted after the highlight, so the translucent background lies over it.
    target.draw_shaded_rect(m_bounds, background.with_alpha(mul_div(alpha, 3, 4) / 255.0f));
    ui::draw_elements(m_elements, target, QPoint(0, 0), {text_grey, text_grey, text_grey, alpha / 255.0f});
}

}  // namespace te
