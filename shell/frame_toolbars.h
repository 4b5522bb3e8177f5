// shell/frame_toolbars.h: the main window's four toolbars as data, and
// what their idle refresh and their text refresh set, as pure functions of
// the browsing state and the settings:
//  - browse (top left, 32-pixel icons): back, forward, the navigation
//    panel, the update offer and the tests menu;
//  - folder (top right, 32-pixel icons): parent, previous and next
//    location, the main menu;
//  - media (bottom left, 16-pixel icons): items, "Open", editing, "Tag",
//    "Tools", playback and display switches;
//  - view (bottom right, 16-pixel icons): new folder, the item count, the
//    sort order and the thumbnail size.
// Every button sends its command id; a drop-down button opens its menu
// instead. Enabled and checked states come from the commands first; the
// refresh below then sets what the commands do not decide. Plain values
// and functions, any thread.
#pragma once

#include "catalogue/item_summary.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace te {

enum class frame_toolbar { browse, folder, media, view };

struct frame_button {
    int image = -1;          // icon number in the toolbar's list; -1 for a separator
    int command = 0;         // 0 for a separator
    bool drop_down = false;  // opens a menu
    const char* text = "";   // set at creation ("Open", "Tag", "Tools")
};

// The buttons of `which`, in order.
std::span<const frame_button> frame_buttons(frame_toolbar which);
// True for the 32-pixel toolbars (browse, folder).
bool large_icons(frame_toolbar which);

// What the idle refresh reads.
struct toolbar_inputs {
    bool playing = false;            // a slideshow runs, or open media plays
    bool full_screen = false;        // the browsing state's full-screen flag
    int volume = 1000;               // "Volume", 0..1000
    int auto_play = 1;               // "AutoPlay"
    bool media_open = false;         // the shown media has sound or video
    bool display_has_media = false;  // the displayed items hold a photo, video or audio file
    bool can_edit = false;           // view_state::can_edit_selection
    bool selection_empty = true;     // no folder or file selected
};

struct button_image {
    int command;
    int image;
};
struct button_enabled {
    int command;
    bool enabled;
};

struct toolbar_refresh {
    std::vector<button_image> images;     // of the media toolbar
    std::vector<button_enabled> enabled;  // applied after the commands' states
};

// Play/pause 42 while playing, else 45; full screen 23 / 22; the volume
// icon; autoplay 48 when "AutoPlay" is 2, else 47. Play enabled while media
// is open or the display holds media; volume always enabled; edit by
// can_edit; "Open", "Tools" and "Tag" unless the selection is empty.
toolbar_refresh refresh_toolbars(const toolbar_inputs& in);

// The volume button's icon: 65 from 999, 64 from 888, 63 from 777, 62 from
// 666, else 61.
int volume_icon(int volume);

// What the text refresh reads.
struct toolbar_text_inputs {
    bool install_updates = true;      // "InstallUpdates"
    std::string available_version;    // "AvailableVersion"
    std::int64_t update_min = 0;      // "UpdateMin", a day number
    std::int64_t today = 0;           // days since 1601-01-01 (UTC)
    bool tests_offered = false;       // the self-tests and their data are there
    item_summary display;             // the displayed items' summary
    int sort_order = 0;               // te::sort_order as a number
};

struct toolbar_texts {
    bool update_shown = false;  // button 2051
    bool tests_shown = false;   // button 40572
    std::string count_text;     // button 2048: "%d items (%s)"
    std::string sort_text;      // button 2049
};

// The update offer shows only when updates are not installed by
// themselves, the available version is newer than the program's and today
// is not before "UpdateMin"; the tests button only while tests are offered.
toolbar_texts toolbar_texts_for(const toolbar_text_inputs& in);

// The sort button's text: "Default", "Shuffle", "Size", "Type", "Location",
// "Rating", "Date create", "Date modified", "Camera", "Pixels"; "Unknown"
// for any other value.
const char* sort_button_text(int order);

}  // namespace te
