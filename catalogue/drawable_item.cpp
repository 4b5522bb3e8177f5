/*
 * Implements the animation and group queries that grid items share. A view tick goes through
 * step_animation, which advances the place and both fades and reports whether anything changed.
 * The group queries lock the weak group link on each call and fall back to 0 or false once the
 * group is gone.
 */
#include "catalogue/drawable_item.h"

#include "catalogue/item_break.h"
#include "foundation/arithmetic.h"

#include <random>

namespace te {

namespace {

std::int32_t random_period()
{
    return fade_period_of(item_random());
}

}  // namespace

std::int32_t item_random()
{
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<std::int32_t>(generator() & 0x7FFF);
}

std::int32_t fade_period_of(std::int32_t r)
{
    return 349 + mul_div(r, 33, 32768);
}

bool item_fade::step()
{
    // The change is about a third of what remains, so the fade slows near its end. A gap of 1 at
    // period 349 scales to 113/349, a delta of 0, and the jump to the target ends the fade.
    if (current == target)
        return false;
    const std::int32_t delta = mul_div(target - current, 113, period);
    current = delta == 0 ? target : current + delta;
    return true;
}

drawable_item::drawable_item(bool folder) : is_folder(folder)
{
    fade = {0, 255, random_period()};
    thumbnail_fade = {0, 0, random_period()};
}

drawable_item::~drawable_item() = default;

bool drawable_item::step_animation(bool animate)
{
    const bool moved = place.step();
    if (!animate) {
        // Read before the finish calls, which erase the difference being tested.
        const bool fading = fade.current != fade.target || thumbnail_fade.current != thumbnail_fade.target;
        fade.finish();
        thumbnail_fade.finish();
        return moved || fading;
    }
    // Both fades step into locals first, because a short-circuited || would hold one back while
    // the other moves.
    const bool faded = fade.step();
    const bool thumbnail_faded = thumbnail_fade.step();
    return moved || faded || thumbnail_faded;
}

std::int32_t drawable_item::group_layout() const
{
    const auto g = group.lock();
    return g ? g->display_mode : 0;
}

bool drawable_item::group_has_picture_header() const
{
    const auto g = group.lock();
    return g && g->music_album;
}

bool drawable_item::group_flag() const
{
    const auto g = group.lock();
    return g && g->other_group;
}

void drawable_item::touch_group() const
{
    if (const auto shown = group.lock())
        shown->needs_layout.store(1);
}

}  // namespace te
