// shell/frame_keys.h: the keys the main window hands to its content. The
// special keys (virtual-key numbers: Escape, F11, the browser, media and
// volume keys) act on the browsing state, the player and the window; other
// keys reach the photo editor while it shows (Enter saves), then the
// window commands' accelerators.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"

namespace te {

class av_clock;
class chrome_updates_i;
class command_slot;
class frame_views;
class settings;
class state_strategy;
class view_state;

class frame_keys final : public no_copy {
public:
    // What the keys act on; all of it is made first and outlives the
    // object.
    struct parts {
        view_state& state;
        settings& values;            // "Volume"
        av_clock& clock;             // the sound's volume and mute
        frame_views& views;          // the photo editor's keys
        state_strategy& reactions;   // full screen, the media state
        chrome_updates_i& chrome;    // the screen saver
        const command_slot& commands;
    };
    explicit frame_keys(parts with) : m_parts(with) {}

    // True when `key` (platform/virtual_keys.h) did something.
    bool on_special_key(int key);
    // True when the editor or a command took the Qt key with its
    // modifiers.
    bool on_key(int qt_key, int qt_modifiers);

private:
    // Escape: stops a slideshow while no media plays, else leaves full
    // screen, else cancels the editor's tool, else returns to the items
    // view from another, else stops a slideshow or playing media in the
    // items view; false when none applied.
    bool on_escape();
    // The volume keys: mute toggles the clock's sound, up and down step
    // the "Volume" setting (volume_levels.h).
    void change_volume(int key);

    parts m_parts;
};

}  // namespace te
