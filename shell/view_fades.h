// shell/view_fades.h: the fades of the browsing state that the views draw
// (each an opacity 0..255 gliding to its target at its own pace), the zoom
// inset with its fade and gliding place, and the animation timer's period.
//
// Paces are drawn once, at construction, from the generator the owner
// hands in: controls, hover, panel, searching, dim, items, zoom fades, the
// zoom rectangle's step factor, then the grid fade; so one seed gives the
// same paces every run. While animations are off an aimed fade jumps to its
// target. User-interface thread only.
#pragma once

#include "catalogue/drawable_item.h"
#include "foundation/no_copy.h"
#include "views/view_host.h"
#include "views/zoom_inset.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace te {

// An opacity 0-255 stepping towards its target at its own pace.
using animated_int = item_fade;

class view_fades final : public no_copy {
public:
    // Every fade at 0 aiming at 0, the zoom inset hidden, the period 100 ms;
    // paces from `draw` (0..32767 per call) in the order above. Aims jump
    // while `animate` (which outlives the object) is false.
    view_fades(const std::function<std::int32_t()>& draw, const std::atomic<bool>& animate);

    // The fade `which` names.
    const animated_int& get(view_fade which) const { return m_fades[index_of(which)]; }
    // Its current opacity.
    int current(view_fade which) const { return get(which).current; }
    // A new target for `which`, reached at once while animations are off.
    void aim(view_fade which, int target);
    // `which` jumps to its target.
    void finish(view_fade which) { m_fades[index_of(which)].finish(); }
    // One animation tick of every fade (not the zoom inset, which its view
    // steps); true when one moved.
    bool step();

    zoom_inset& zoom() { return m_zoom; }
    const zoom_inset& zoom() const { return m_zoom; }

    // The animation timer's period, milliseconds.
    std::int32_t period() const { return m_period_ms; }
    void set_period(std::int32_t ms) { m_period_ms = ms; }

private:
    static constexpr std::size_t fade_count = 7;
    static std::size_t index_of(view_fade which) { return static_cast<std::size_t>(which); }

    const std::atomic<bool>& m_animate;
    std::array<animated_int, fade_count> m_fades;  // by view_fade
    zoom_inset m_zoom;
    std::int32_t m_period_ms = 100;
};

}  // namespace te
