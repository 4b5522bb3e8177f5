// shell/frame_keys.h: the keys the main window hands to its content. The
// special keys (virtual-key numbers: Escape, F11, the browser, media and
// volume keys) act on the browsing state, the player and the window; other
// keys reach the photo editor while it shows (Enter saves), then the
// window commands' accelerators.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"

namespace te {

struct frame_context;

class frame_keys final : public no_copy {
public:
    // Acts on `parts`, which outlives the object and need not be made yet.
    explicit frame_keys(frame_context& parts) : m_parts(parts) {}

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

    frame_context& m_parts;
};

}  // namespace te
