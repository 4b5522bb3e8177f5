// render/balloon_layout.cpp: balloon placement and fading.
#include "render/balloon_layout.h"

#include "foundation/arithmetic.h"

#include <algorithm>

namespace render {

// Works out, in whole pixels, where a balloon and its pointer go, and how its opacity moves.
// place_balloon picks the side of the anchor and the screen point to aim at; pointer_position
// later keeps the pointer clear of the corners when the outline is drawn. balloon_fade is
// independent of both: aim sets a target and each step covers a share of what is left.
int pointer_position(int along, int length)
{
    if (length - 40 <= 40)
        return 40;
    return std::clamp(along, 40, length - 40);
}

balloon_placement place_balloon(pix::sizei content, int offset, bool side, const pix::recti& anchor, const pix::recti& monitor)
{
    const int w = content.cx + balloon_extra_width;
    const int h = content.cy + balloon_extra_height;
    const int centre_x = offset == -1 ? (anchor.left + anchor.right) / 2 : anchor.left + offset;
    int x = centre_x - w / 2;
    int y = (anchor.top + anchor.bottom - h) / 2;
    balloon_placement out;
    if (side) {
        x = anchor.left - w;
        out.tip_x = anchor.left + 5;
        if (x < monitor.left) {
            x = anchor.right;
            out.tip_x = anchor.right - 5;
        }
        out.tip_y = y + h / 2;
    } else {
        y = anchor.top - h;
        out.tip_y = anchor.top + 5;
        if (y < monitor.top) {
            y = anchor.bottom;
            out.tip_y = anchor.bottom - 5;
        }
        out.tip_x = x + w / 2;
    }
    // The outer 16 pixels of the window hold only shadow and pointer, so with this allowance the
    // body itself can still reach the monitor's edge. The shift moves the window alone; the tip
    // stays on the anchor.
    const pix::recti room{monitor.left - 16, monitor.top - 16, monitor.right + 16, monitor.bottom + 16};
    out.window = pix::recti::move_inside({x, y, x + w, y + h}, room);
    return out;
}

void balloon_fade::aim(int target, bool animate)
{
    m_target = std::clamp(target, 0, 255);
    if (!animate)
        m_current = m_target;
}

bool balloon_fade::step()
{
    if (m_current == m_target)
        return false;
    // The move shrinks with the rest, so the fade slows toward its end: from 0 to 255 with divisor
    // 349 the first step is about 83. It is negative when fading out.
    const int move = te::mul_div(m_target - m_current, 113, m_divisor);
    m_current = move == 0 ? m_target : m_current + move;
    return true;
}

int fade_divisor(int random)
{
    return 349 + te::mul_div(random, 33, 32768);
}

}  // namespace render
