// commands/browse_commands.h: the commands that act on the browsing state
// without a dialog of their own: selection, sorting, flags and ratings,
// history and parent, the views and display switches, playback, volume and
// the audio menu's entries, font size, search focus, full screen and exit
// (ratings: commands/rate_command.h; flags: commands/item_action_commands.h).
// Each is made in a file of its own; a command holds only the arguments it
// is made with. User-interface thread only.
#pragma once

#include <atomic>
#include <memory>

namespace te {

class command_i;
class settings;
class view_base;

// A boolean setting the display switches flip.
using bool_setting = std::atomic<bool> settings::*;

// Selection.
std::shared_ptr<command_i> make_select_all_command();
std::shared_ptr<command_i> make_select_invert_command();
std::shared_ptr<command_i> make_select_nothing_command();
// Selects the listed items whose flag is `flag`, and only them.
std::shared_ptr<command_i> make_select_flags_command(int flag);

// What is shown.
// Shows the current search with its flag term (kind flag) set to `flag`.
std::shared_ptr<command_i> make_show_flags_command(int flag);
// Shows the first folder with its sub-folders, everything in them.
std::shared_ptr<command_i> make_show_flatten_command();
// Shows the items related to the focus item.
std::shared_ptr<command_i> make_related_command();
// Sorts by `order` (te::sort_order); shuffle reorders on every run.
std::shared_ptr<command_i> make_sort_command(int order);
std::shared_ptr<command_i> make_refresh_command();

// History and views.
std::shared_ptr<command_i> make_browse_back_command();
std::shared_ptr<command_i> make_browse_forward_command();
std::shared_ptr<command_i> make_browse_parent_command();
// The next or previous media item (`folders` false) or folder.
std::shared_ptr<command_i> make_next_previous_command(bool next, bool folders);
// Switches to view `view` (te::view_mode); the shown one leads back to the items.
std::shared_ptr<command_i> make_view_command(int view);
std::shared_ptr<command_i> make_show_thumbnails_command();
// A button under the navigation panel: lists section `section` (1 folders,
// 2 dates, 3 places, 4 artists, 5 tags; 0 none) over view `view`.
std::shared_ptr<command_i> make_nav_command(int section, int view);
std::shared_ptr<command_i> make_edit_command();

// Display switches and sizes.
// Flips `setting` and repaints / lays the window out again.
std::shared_ptr<command_i> make_setting_command(bool_setting setting);
std::shared_ptr<command_i> make_view_setting_command(bool_setting setting);
// Steps "ItemsScale" and lays `items` (the items view, which outlives the
// command) out again.
std::shared_ptr<command_i> make_toggle_layout_scale_command(view_base& items);
// Sets "FontSize" to `height`.
std::shared_ptr<command_i> make_font_command(int height);

// Playback.
std::shared_ptr<command_i> make_play_command();
std::shared_ptr<command_i> make_volume_command();
// Sets "AutoPlay" to `mode`, or off when it is `mode` already.
std::shared_ptr<command_i> make_repeat_mode_command(int mode);
std::shared_ptr<command_i> make_repeat_mode_toggle();
// Opens the shown video or audio item again with audio stream `track`.
std::shared_ptr<command_i> make_track_command(int track);
// The audio output device the last audio menu listed as entry `number`.
std::shared_ptr<command_i> make_audio_device_command(int number);

// The main window.
std::shared_ptr<command_i> make_search_command();
std::shared_ptr<command_i> make_full_screen_command();
std::shared_ptr<command_i> make_exit_command();

// "Volume" after one step from `volume`: 0 goes to 999, anything else to
// the first of 999, 888, 777, 666, 0 below it; kept within 0..1000.
int next_volume(int volume);

}  // namespace te
