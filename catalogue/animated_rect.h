// catalogue/animated_rect.h: a rectangle that glides towards its target,
// the motion of everything the views move (grid items, the zoom inset, the
// media display's elements). Each tick covers a fixed share of the distance
// left (the step factor, drawn once per rectangle so that neighbours do not
// move in lock-step) and stops once the rounded edges agree. A rectangle
// that was never placed jumps to its first target. A plain value; one
// thread at a time (the user-interface thread once shown).
#pragma once

#include "media/geometry.h"

namespace te {

// Each edge of `r` rounded to the nearest integer (halves away from zero):
// left = round(x), top = round(y), right = round(x + width), bottom =
// round(y + height).
pix::recti to_recti(const pix::rectd& r);

// The step factor 0.4444 + 0.3333 * random / 32767 for a random number
// 0..32767, so 0.4444 .. 0.7777.
double step_factor_of(int random);

class animated_rect {
public:
    // Empty, with a step factor drawn from te::item_random.
    animated_rect();
    // Empty, with `step_factor` (0 < factor <= 1).
    explicit animated_rect(double step_factor) : m_step_factor(step_factor) {}

    // Aims at `r`. The current rectangle jumps there at once when it was
    // never placed (width or height at most 1e-6) or when `animate` is off.
    void set(const pix::recti& r, bool animate);

    // One tick: false, changing nothing, when current and target round to
    // the same edges; else x, y, width and height each move by
    // (target - current) * step factor, and true.
    bool step();

    // Places it at `r` at once (current and target).
    void jump(const pix::recti& r);

    const pix::rectd& current() const { return m_current; }
    const pix::rectd& target() const { return m_target; }
    double step_factor() const { return m_step_factor; }
    // The current rectangle rounded (to_recti): what is drawn and hit.
    pix::recti rounded() const { return to_recti(m_current); }

private:
    pix::rectd m_current;
    pix::rectd m_target;
    double m_step_factor;
};

}  // namespace te
