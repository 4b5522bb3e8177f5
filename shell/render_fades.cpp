// shell/render_fades.cpp: the render window's fades read from the browsing
// state.
#include "shell/render_fades.h"

#include "shell/view_state.h"

namespace te {

// Forwards the render window's questions and requests to the browsing state, keeping no values of
// its own, so each call sees the current ones.
int render_fades::view_fade() const
{
    return m_state.fade(te::view_fade::items);
}

int render_fades::pointer_fade() const
{
    return m_state.fade(te::view_fade::controls);
}

int render_fades::dim_value() const
{
    return m_state.fade(te::view_fade::dim);
}

bool render_fades::items_view_active() const
{
    return m_state.shown_view() == view_mode::items;
}

void render_fades::show_pointer(bool at_once)
{
    m_state.aim_fade(te::view_fade::controls, 255);
    // Needs the new aim set first: finishing completes the fade toward 255.
    if (at_once)
        m_state.fades().finish(te::view_fade::controls);
}

void render_fades::request_repaint()
{
    m_state.request_repaint();
}

}  // namespace te
