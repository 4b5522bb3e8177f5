// tests/shell_gl/test_window_manager.h: the smallest window manager that
// honours full screen and maximised windows, for tests of them on a bare X
// server (Xvfb without a manager, as in CI). While one lives, it maps the
// windows asked to be mapped, applies every move and resize as asked (no
// frames, no reparenting); a window whose _NET_WM_STATE asks for full
// screen covers the first screen, one asking to be maximised covers it but
// for a 40-pixel strip at the bottom, and each comes back where it was when
// those states go. It announces itself through _NET_SUPPORTING_WM_CHECK and
// _NET_SUPPORTED as window managers do. It serves on a thread of its own
// with its own X connection.
#pragma once

#include <memory>
#include <string>

namespace test_support {

class test_window_manager {
public:
    // Takes the manager's role on the display $DISPLAY. When another
    // manager holds it already (a developer's desktop), this one stays idle
    // and that one does the work: running_here() tells which.
    test_window_manager();
    // Gives the role back; windows keep their places.
    ~test_window_manager();
    test_window_manager(const test_window_manager&) = delete;
    test_window_manager& operator=(const test_window_manager&) = delete;

    // True when this object manages the display, false when another
    // manager does.
    bool running_here() const;
    // Why the display could not be opened; empty when it could.
    const std::string& failure() const;

private:
    struct state;
    std::unique_ptr<state> m_state;
};

}  // namespace test_support
