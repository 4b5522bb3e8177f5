// shell/frame_chrome.h: the main window's chrome brought up to date with the
// browsing state: the layout (the frame's, the shown view's rectangle and
// groups), the toolbars' states and texts, the search box's title, the
// media panel and the screen saver. It reads the browsing state, the
// settings, the views and the window commands, and writes only to the
// frame and the views; before a frame is attached it changes nothing
// outside the views. User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "shell/chrome_updates.h"

namespace te {

class app_frame;
class command_slot;
class frame_views;
class settings;
class view_state;

class frame_chrome final : public chrome_updates_i, public no_copy {
public:
    // What the chrome reads; all of it outlives the object.
    struct parts {
        view_state& state;
        const settings& values;
        frame_views& views;
        const command_slot& commands;
    };
    explicit frame_chrome(parts with) : m_parts(with) {}

    // Brings `frame` (which must outlive its attachment) up to date from
    // now on.
    void attach(app_frame& frame) { m_frame = &frame; }

    void update_layout() override;
    void update_toolbar() override;
    void update_titles() override;
    void refresh_panel() override;
    void apply_screen_saver() override;

    // The player may have started or stopped on its own thread: the screen
    // saver follows, and the toolbar when its play button shows the other
    // state.
    void follow_player_state();

private:
    // The count and sort texts and the update and tests buttons.
    void update_toolbar_texts();

    parts m_parts;
    app_frame* m_frame = nullptr;
    bool m_toolbar_playing = false;  // the play button last showed "pause" (as the side panel's does)
};

}  // namespace te
