// shell/render_fades.h: the browsing state's fades as the render window
// reads them (render/window_view.h): the views' fade-in is the items fade,
// the pointer's fade is the controls fade (255 while the pointer and the
// controls show, 0 once both have faded out after the idle time), and the
// dimming under a pop-up is the dim fade (200 while a dialog has disabled
// the main window). User-interface thread only.
#pragma once

#include "render/window_view.h"

namespace te {

class view_state;

class render_fades final : public render::window_state_i {
public:
    // Reads and aims the fades of `state`, which outlives the object.
    explicit render_fades(view_state& state) : m_state(state) {}

    // The current opacities (0..255).
    int view_fade() const override;
    int pointer_fade() const override;
    int dim_value() const override;
    bool items_view_active() const override;
    // The controls fade aims at 255; with `at_once` it is there at once.
    void show_pointer(bool at_once) override;
    // Signals the run's repaint event.
    void request_repaint() override;

private:
    view_state& m_state;
};

}  // namespace te
