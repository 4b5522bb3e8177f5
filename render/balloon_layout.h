// render/balloon_layout.h: the arithmetic of the balloon tip: where the
// balloon goes beside the thing it explains, where its pointer tip is, and
// how its opacity fades. Pure values and functions, any thread.
#pragma once

#include "media/geometry.h"

namespace render {

struct balloon_placement {
    pix::recti window;  // screen rectangle of the balloon bitmap
    int tip_x = 0;  // the point the pointer aims at (screen)
    int tip_y = 0;
};

// Margins of the balloon bitmap around its content: 52 wider, 44 higher;
// the content is drawn at (26, 22).
inline constexpr int balloon_extra_width = 52;
inline constexpr int balloon_extra_height = 44;

// Places a balloon of `content` size for the anchor rectangle `anchor`
// (screen coordinates) on `monitor`:
//  - above the anchor, centred on it (or on anchor.left + `offset` when
//    offset is not -1), pointer on its bottom edge; below it when that
//    leaves the monitor's top;
//  - with `side`, left of the anchor, pointer on its right edge; right of
//    it when that leaves the monitor's left edge;
//  - then shifted (never resized) to lie inside the monitor grown by 16.
balloon_placement place_balloon(pix::sizei content, int offset, bool side, const pix::recti& anchor, const pix::recti& monitor);

// The pointer's position along an edge of `length`: `along` clamped to
// 40 .. length - 40 (40 when the edge is shorter than 80).
int pointer_position(int along, int length);

// An opacity fading toward a target, one step per timer tick.
class balloon_fade {
public:
    // `divisor` sets the speed: each step covers 113 / divisor of the rest.
    explicit balloon_fade(int divisor) : m_divisor(divisor) {}

    int current() const { return m_current; }
    int target() const { return m_target; }
    bool is_settled() const { return m_current == m_target; }

    // Aims at `target` (0..255); with `animate` off the opacity jumps there.
    void aim(int target, bool animate);

    // One timer tick: moves mul_div(target - current, 113, divisor), or
    // the rest when that rounds to 0. Returns false (changing nothing) when
    // already at the target.
    bool step();

private:
    int m_divisor;
    int m_current = 0;
    int m_target = 0;
};

// The fade divisor of a run: 349 + mul_div(random, 33, 32768) for a random
// number 0..32767, so 349 .. 382.
int fade_divisor(int random);

}  // namespace render
