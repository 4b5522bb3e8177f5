// shell/animation_values.h: the two values that move on the canvas: a fade
// (animated_int, an opacity 0-255 stepping towards its target; the same
// value the grid's items fade with) and a rectangle that glides towards its
// target (animated_rect: the zoom inset, the media display's elements).
// Each owner draws its own pace or step factor once, so things do not move
// in lock-step. Plain values; user-interface thread.
#pragma once

#include "catalogue/drawable_item.h"
#include "media/geometry.h"

#include <cstdint>

namespace te {

using animated_int = item_fade;

// A fade resting at 0 whose pace comes from `r` (0..32767):
// 349 + mul_div(r, 33, 32768), so 349 to 382.
animated_int fade_with_random(std::int32_t r);

struct animated_rect {
    rectd current;              // where it is drawn now
    rectd target;               // where it is going
    double step_factor = 0.4444;  // share of the distance covered per tick

    // A rectangle at rest at the empty rectangle whose step factor comes
    // from `r` (0..32767): 0.4444 + r × 0.3333 / 32767, so 0.4444 to 0.7777.
    static animated_rect with_random(std::int32_t r)
    {
        animated_rect made;
        made.step_factor = 0.4444 + r * 0.3333 / 32767.0;
        return made;
    }
};

}  // namespace te
