// shell/chrome_updates.h: how the parts of the main window's content ask
// for the window's chrome (its layout, toolbars, title, media panel and
// the screen saver) to be brought up to date with the browsing state.
// shell/frame_chrome.h does the work; the roles that only ask hold this.
// User-interface thread only.
#pragma once

namespace te {

class chrome_updates_i {
public:
    virtual ~chrome_updates_i() = default;

    // The toolbar texts, the frame's layout, the shown view's rectangle and
    // its groups laid out again, and a repaint.
    virtual void update_layout() = 0;
    // The toolbars' states from the commands and the browsing state.
    virtual void update_toolbar() = 0;
    // The search box's title text and icon for the shown view.
    virtual void update_titles() = 0;
    // Rebuilds the media panel and lays the shown view out again.
    virtual void refresh_panel() = 0;
    // The screen saver may run unless media plays, a slideshow runs or the
    // window is full screen.
    virtual void apply_screen_saver() = 0;
};

}  // namespace te
