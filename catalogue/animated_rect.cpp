/*
 * Moves a rectangle towards its target in doubles, so fractions of a pixel carry over from tick to
 * tick, while the end of the motion is judged on rounded edges.
 */
#include "catalogue/animated_rect.h"

#include "catalogue/drawable_item.h"
#include "foundation/arithmetic.h"

namespace te {
namespace {

pix::rectd rectd_of(const pix::recti& r)
{
    return {double(r.left), double(r.top), double(r.width()), double(r.height())};
}

bool never_placed(const pix::rectd& r)
{
    return r.width <= 1e-6 || r.height <= 1e-6;
}

}  // namespace

pix::recti to_recti(const pix::rectd& r)
{
    // The right edge rounds the sum, not its parts: x 0.4 and width 10.2 give edges 0 and 11,
    // where separately rounded parts would end at 10.
    return {round(r.x), round(r.y), round(r.x + r.width), round(r.y + r.height)};
}

double step_factor_of(int random)
{
    return 0.4444 + 0.3333 * random / 32767.0;
}

animated_rect::animated_rect() : m_step_factor(step_factor_of(item_random())) {}

void animated_rect::set(const pix::recti& r, bool animate)
{
    m_target = rectd_of(r);
    if (never_placed(m_current) || !animate)
        m_current = m_target;
}

void animated_rect::jump(const pix::recti& r)
{
    m_target = rectd_of(r);
    m_current = m_target;
}

bool animated_rect::step()
{
    // On false the current rectangle can still differ from the target by a fraction.
    if (to_recti(m_current) == to_recti(m_target))
        return false;
    m_current.x += (m_target.x - m_current.x) * m_step_factor;
    m_current.y += (m_target.y - m_current.y) * m_step_factor;
    m_current.width += (m_target.width - m_current.width) * m_step_factor;
    m_current.height += (m_target.height - m_current.height) * m_step_factor;
    return true;
}

}  // namespace te
