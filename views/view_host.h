// views/view_host.h: what views need of the browsing state they show and of
// the frame around them, as one small interface: the fades they read and
// aim, repaint and layout requests, and the choice of the shown view. The
// browsing state implements it; null_view_host serves tests and idle views.
// User-interface thread only.
#pragma once

namespace te {

// The fades of the browsing state that views read or aim (each 0..255).
enum class view_fade {
    controls,   // overlays, hidden after idle time
    hover,      // the highlight of the element under the pointer
    panel,      // the bar over the side panel (the indexing notice)
    searching,  // 255 while a search is answered
    items,      // the views' content
    dim,        // 200 while a dialog is up
    grid,       // the edit view's straighten grid
};

// View modes, the numbers the frame and the commands use.
namespace view_mode {
inline constexpr int items = 1;
inline constexpr int media = 2;
inline constexpr int edit = 3;
inline constexpr int about = 4;
inline constexpr int settings = 5;
inline constexpr int tests = 6;
}  // namespace view_mode

class view_host_i {
public:
    virtual ~view_host_i() = default;

    // The current value of `which`.
    virtual int fade(view_fade which) const = 0;
    // Aims `which` at `target`; with animations off its value jumps there.
    virtual void aim_fade(view_fade which, int target) = 0;
    // True while views animate (gliding places, the zoom inset); false: they
    // jump to their end state.
    virtual bool animates() const = 0;

    // Asks for a new frame soon (safe to call often; one paint follows).
    virtual void request_repaint() = 0;
    // Asks the frame to lay the views out again.
    virtual void request_layout() = 0;

    // The shown view's mode (view_mode), and a switch to `mode` (the frame
    // deactivates the old view and activates the new one). A switch to a
    // mode that has_view denies changes nothing.
    virtual int shown_view() const = 0;
    virtual void show_view(int mode) = 0;
    // True when the program has a view for `mode`.
    virtual bool has_view(int mode) const = 0;
};

// Every fade fully shown, aims and requests ignored, animations on, the
// items view shown.
class null_view_host : public view_host_i {
public:
    int fade(view_fade) const override { return 255; }
    void aim_fade(view_fade, int) override {}
    bool animates() const override { return true; }
    void request_repaint() override {}
    void request_layout() override {}
    int shown_view() const override { return view_mode::items; }
    void show_view(int) override {}
    bool has_view(int) const override { return true; }
};

}  // namespace te
