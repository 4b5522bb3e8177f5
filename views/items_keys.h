// views/items_keys.h: what the thumbnail grid's keys do. Arrows, Page Up and
// Down, Home and End move the focus and the selection (Control toggles,
// Shift extends, through items_actions_i::select); Enter plays the shown
// media or opens the focused item; moving stops a running slideshow.
// Reads the grid's layout and acts only through items_actions_i, so it
// tests headless. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "views/view_events.h"

namespace te {

class items_actions_i;
class items_layout;

// The grid as the keys see it.
struct items_key_view {
    const items_layout& layout;
    pix::sizei view;     // the view's size
    int split = 0;  // the border between side panel and grid
};

enum class items_key_result {
    ignored,             // not a key of the grid
    handled,
    handled_show_focus,  // handled; the focused item is to be scrolled into view
    handled_show_top,    // handled; the focused item's group is to be shown from its heading
};

// Acts on `key` (a virtual-key number) with `keys` held. Alt+Left and
// Alt+Right browse back and forward; other keys with Alt, and Enter with
// Control or Shift, are ignored. Left and Right step to the previous or next
// media item; Up and Down to the item above or below the focused one
// (else as Left and Right); Page Up and Down to the item nearest a view
// height away; Home and End to the first or last item of the groups (Home
// shows the first group from its heading).
items_key_result items_key_down(items_actions_i& actions, const items_key_view& grid, int key, key_state keys);

}  // namespace te
