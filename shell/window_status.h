// shell/window_status.h: what the browsing state knows of the main window:
// whether it is full screen, whether a modal dialog has disabled it, and
// how many timer ticks passed since the last mouse input (the media
// controls hide after a while). User-interface thread only.
#pragma once

#include <cstdint>

namespace te {

class window_status {
public:
    bool full_screen() const { return m_full_screen; }
    void set_full_screen(bool on) { m_full_screen = on; }

    // A modal dialog is up.
    bool main_window_disabled() const { return m_main_window_disabled; }
    void set_main_window_disabled(bool disabled) { m_main_window_disabled = disabled; }

    // 125 ms timer ticks since the last mouse input.
    std::int32_t idle_ticks() const { return m_idle_ticks; }
    // The mouse moved or was pressed: the count starts again.
    void note_input() { m_idle_ticks = 0; }
    // One timer tick without mouse input.
    void count_idle_tick() { ++m_idle_ticks; }

private:
    bool m_full_screen = false;
    bool m_main_window_disabled = false;
    std::int32_t m_idle_ticks = 0;
};

}  // namespace te
