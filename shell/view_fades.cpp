// shell/view_fades.cpp: drawing the paces in their fixed order, aiming and
// stepping the fades.
#include "shell/view_fades.h"

#include "catalogue/animated_rect.h"

namespace te {

namespace {

animated_int fade_from(const std::function<std::int32_t()>& draw)
{
    return {0, 0, fade_period_of(draw())};
}

// The fades before the zoom inset, in the order their paces are drawn.
constexpr view_fade drawn_first[] = {view_fade::controls, view_fade::hover, view_fade::panel,
                                     view_fade::searching, view_fade::dim, view_fade::items};

// The zoom inset: its fade's pace, then its rectangle's step factor.
zoom_inset zoom_from(const std::function<std::int32_t()>& draw)
{
    const animated_int fade = fade_from(draw);
    return zoom_inset(fade, animated_rect(step_factor_of(draw())));
}

}  // namespace

view_fades::view_fades(const std::function<std::int32_t()>& draw, const std::atomic<bool>& animate)
    // The zoom inset is built after the fades drawn before it and before
    // the grid fade, so that the draws keep their order.
    : m_animate(animate), m_zoom([&] {
          for (const view_fade which : drawn_first)
              m_fades[index_of(which)] = fade_from(draw);
          return zoom_from(draw);
      }())
{
    m_fades[index_of(view_fade::grid)] = fade_from(draw);
}

void view_fades::aim(view_fade which, int target)
{
    animated_int& fade = m_fades[index_of(which)];
    fade.target = target;
    if (!m_animate.load(std::memory_order_relaxed))
        fade.current = target;
}

bool view_fades::step()
{
    bool moved = false;
    for (animated_int& fade : m_fades)
        moved |= fade.step();
    return moved;
}

}  // namespace te
