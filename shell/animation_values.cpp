/*
 * Makes resting fades with slightly different paces.
 */
#include "shell/animation_values.h"

#include "foundation/arithmetic.h"

namespace te {

animated_int fade_with_random(std::int32_t r)
{
    // Both zeros mean no movement yet; r = 0 gives 349.
    return {0, 0, 349 + mul_div(r, 33, 32768)};
}

}  // namespace te
