/*
 * Turns the rows of the command table into command objects and puts them into the maps of the
 * views and of the frame. Both register functions walk the rows, keep those that carry the wanted
 * map letter and ask make_command for each. That function looks the row up by id, drops it when
 * the view supplies its own command, and otherwise lets built_command choose the factory from two
 * switches. A null command anywhere on this path means that nothing is bound. Adding a command
 * therefore takes a row in the table and a case in one of the switches.
 */
#include "commands/command_registration.h"

#include "commands/adjust_date_command.h"
#include "commands/app_commands.h"
#include "commands/batch_edit_command.h"
#include "commands/browse_commands.h"
#include "commands/combine_command.h"
#include "commands/command_table.h"
#include "commands/tag_command.h"
#include "commands/convert_command.h"
#include "commands/copy_move_command.h"
#include "commands/cut_copy_command.h"
#include "commands/delete_command.h"
#include "commands/email_command.h"
#include "commands/import_command.h"
#include "commands/locate_command.h"
#include "commands/item_action_commands.h"
#include "commands/rate_command.h"
#include "commands/crash_command.h"
#include "commands/rename_command.h"
#include "commands/resize_command.h"
#include "commands/picture_handoff_commands.h"
#include "commands/revert_command.h"
#include "commands/shell_handoff_commands.h"
#include "commands/rotate_command.h"
#include "commands/update_commands.h"
#include "catalogue/search_term.h"
#include "render/command_ids.h"
#include "shell/settings_values.h"
#include "views/view_base.h"

#include <cstring>
#include <string>

namespace te {
namespace {

// The sort order (te::sort_order) of each sort row, from "Shuffle" to "by
// Camera" in id order.
constexpr int sort_orders[] = {1, 0, 2, 3, 4, 5, 6, 7, 9, 8};

// Whether table row `row` is bound in map `map`.
bool bound_in(const command_row& row, char map)
{
    // `map` must be a real letter: strchr also finds the terminating zero, so a map of '\0' would
    // match every row.
    return std::strchr(row.maps, map) != nullptr;
}

// The command class `row` names in map `map`.
std::string command_name(const command_row& row, char map)
{
    // The one id that stands for different classes in different maps. The name returned here
    // differs from the row's own text, and make_command takes that difference as the sign to build
    // nothing.
    if (row.id == command_id::refresh && map == 'T')
        return "run_tests_command";
    return row.command;
}

// The command of a browsing-state row for `id`; null when `id` is none.
// `view` is the view whose map is filled (null for the frame's).
std::shared_ptr<command_i> browse_command(int id, view_base* view)
{
    // The choice rests on the id alone; the command text in the table is not read here. Arguments
    // that the text also shows, such as the section and view of the nav rows or the sizes of the
    // font rows, are written in both places and have to be changed together.
    switch (id) {
    case command_id::about: return make_view_command(view_mode::about);
    case command_id::options: return make_view_command(view_mode::settings);
    case command_id::view_items: return make_view_command(view_mode::items);
    case command_id::test_view: return make_view_command(view_mode::tests);
    case command_id::browse_parent: return make_browse_parent_command();
    case command_id::browse_back: return make_browse_back_command();
    case command_id::browse_forward: return make_browse_forward_command();
    case command_id::select_all: return make_select_all_command();
    case command_id::select_invert: return make_select_invert_command();
    case command_id::select_nothing: return make_select_nothing_command();
    case command_id::select_flagged_action: return make_select_flags_command(flag_action);
    case command_id::select_flagged_delete: return make_select_flags_command(flag_delete);
    case command_id::show_flagged_action: return make_show_flags_command(flag_action);
    case command_id::show_flagged_delete: return make_show_flags_command(flag_delete);
    case command_id::show_flatten: return make_show_flatten_command();
    case command_id::related: return make_related_command();
    case command_id::refresh: return make_refresh_command();
    case command_id::edit: return make_edit_command();
    case command_id::show_thumbnails: return make_show_thumbnails_command();
    case command_id::full_screen: return make_full_screen_command();
    case command_id::search: return make_search_command();
    case command_id::exit: return make_exit_command();
    case command_id::volume: return make_volume_command();
    case command_id::play: return make_play_command();
    case command_id::nav_folders: return make_nav_command(1, view_mode::items);
    case command_id::nav_dates: return make_nav_command(2, view_mode::items);
    case command_id::nav_locations: return make_nav_command(3, view_mode::items);
    case command_id::nav_artists: return make_nav_command(4, view_mode::items);
    case command_id::nav_tags: return make_nav_command(5, view_mode::items);
    case command_id::nav_settings: return make_nav_command(0, view_mode::settings);
    case command_id::nav_about: return make_nav_command(0, view_mode::about);
    case command_id::next_item: return make_next_previous_command(/*next=*/true, /*folders=*/false);
    case command_id::previous_item: return make_next_previous_command(/*next=*/false, /*folders=*/false);
    case command_id::next_folder: return make_next_previous_command(/*next=*/true, /*folders=*/true);
    case command_id::previous_folder: return make_next_previous_command(/*next=*/false, /*folders=*/true);
    case command_id::autoplay_next: return make_repeat_mode_command(1);
    case command_id::repeat_one: return make_repeat_mode_command(2);
    case command_id::repeat_toggle: return make_repeat_mode_toggle();
    case command_id::font_small: return make_font_command(-13);
    case command_id::font_medium: return make_font_command(-16);
    case command_id::font_large: return make_font_command(-21);
    // The setting is passed as a pointer to a member of `settings`, so one factory serves several
    // rows and a new switchable setting needs no class of its own.
    case command_id::show_nav_bar: return make_view_setting_command(&settings::show_nav_bar);
    case command_id::show_media_tools: return make_view_setting_command(&settings::show_media_tools);
    case command_id::scale_up: return make_view_setting_command(&settings::scale_up);
    case command_id::show_duplicate_markers: return make_setting_command(&settings::show_duplicate_markers);
    case command_id::show_sidecar_markers: return make_setting_command(&settings::show_sidecar_markers);
    case command_id::highlight_large_items: return make_setting_command(&settings::highlight_large_items);
    case command_id::tag: return make_tag_command();
    case command_id::email: return make_email_command();
    case command_id::locate: return make_locate_command();
    // This command works on one particular view and cannot be made without it. With no view at
    // hand the result is null, which also happens when make_command is called with its default
    // third argument.
    case command_id::toggle_layout_scale: return view ? make_toggle_layout_scale_command(*view) : nullptr;
    default: break;
    }
    // The sort ids must run without a gap from sort_shuffle to sort_camera, in the order of
    // sort_orders, because the distance from the first id is the index. For sort_pixels, the
    // ninth, the index is 8 and the order 9; for sort_camera the index is 9 and the order 8. An id
    // added inside this range needs an entry at the same place in the array, or the later ones
    // shift and the last reads past its end.
    if (id >= command_id::sort_shuffle && id <= command_id::sort_camera)
        return make_sort_command(sort_orders[id - command_id::sort_shuffle]);
    return nullptr;
}

// The command built for `id`; null for none.
std::shared_ptr<command_i> built_command(int id, view_base* view)
{
    // Null here means either that browse_command does not know the id or that it lacked the view
    // it needs. Both fall through to the switch below, which has no case for toggle_layout_scale,
    // so the final answer is still null. If an id had a case in both functions, the one in
    // browse_command would win.
    if (auto browsing = browse_command(id, view))
        return browsing;
    switch (id) {
    case command_id::resize: return make_resize_command();
    case command_id::rotate_anticlockwise: return make_rotate_command(/*clockwise=*/false);
    case command_id::rotate_clockwise: return make_rotate_command(/*clockwise=*/true);
    case command_id::convert: return make_convert_command();
    case command_id::combine: return make_combine_command();
    // The argument is the number of stars, and 0 takes the rating away, so remove_rating shares
    // the factory of the five rating rows.
    case command_id::rate_1: return make_rate_items_command(1);
    case command_id::rate_2: return make_rate_items_command(2);
    case command_id::rate_3: return make_rate_items_command(3);
    case command_id::rate_4: return make_rate_items_command(4);
    case command_id::rate_5: return make_rate_items_command(5);
    case command_id::remove_rating: return make_rate_items_command(0);
    // The flags are 1 for action and 2 for delete, the same numbers as in the command texts of
    // these rows.
    case command_id::flag_action: return make_flag_items_command(1);
    case command_id::flag_delete: return make_flag_items_command(2);
    case command_id::open_map: return make_open_map_command();
    case command_id::open_cloud: return make_open_cloud_command();
    case command_id::download: return make_download_command();
    case command_id::delete_items: return make_delete_command();
    case command_id::revert: return make_revert_command();
    case command_id::rename: return make_rename_command();
    case command_id::copy: return make_cut_copy_command(/*cut=*/false);
    case command_id::cut: return make_cut_copy_command(/*cut=*/true);
    case command_id::copy_to_folder: return make_copy_move_command(/*move=*/false);
    case command_id::move_to_folder: return make_copy_move_command(/*move=*/true);
    case command_id::import_items: return make_import_command();
    case command_id::upgrade: return make_upgrade_command();
    case command_id::test_new_version: return make_test_new_version_command();
    case command_id::batch_edit: return make_batch_edit_command();
    case command_id::adjust_date: return make_adjust_date_command();
    case command_id::open_with: return make_open_with_command();
    case command_id::containing_folder: return make_containing_folder_command();
    case command_id::open_in_file_browser: return make_open_in_file_browser_command();
    case command_id::file_properties: return make_file_properties_command();
    case command_id::new_folder: return make_new_folder_command();
    case command_id::paste: return make_edit_paste_command();
    case command_id::burn: return make_burn_command();
    case command_id::print: return make_print_command();
    case command_id::desktop_background: return make_desktop_background_command();
    case command_id::capture: return make_capture_command();
    case command_id::scan: return make_scan_command();
    case command_id::test_crash: return make_crash_command();
    default: return nullptr;
    }
}

}  // namespace

std::shared_ptr<command_i> make_command(int id, char map, view_base* view)
{
    // An id without a row gives null even if one of the switches has a case for it. Whether the
    // row is bound in `map` is not checked here; the register functions do that before they call.
    const command_row* row = find_command_row(id);
    if (!row)
        return nullptr;
    // A row of another class in this map names a command its view makes
    // itself (the test view runs its tests on F5).
    if (command_name(*row, map) != row->command)
        return nullptr;
    // The left side of the comparison above is a std::string, so the texts are compared by
    // content. For refresh, map 'T' gives "run_tests_command" against "refresh_command" and stops
    // there, while map 'I' gives equal texts and gets here.
    return built_command(id, view);
}

void register_view_commands(char map, view_base& view)
{
    for (const command_row& row : command_rows()) {
        if (!bound_in(row, map))
            continue;
        // Skipping null matters: add_command is not called for the id, so a command that the view
        // bound itself is not replaced by an empty one.
        if (std::shared_ptr<command_i> command = make_command(row.id, map, &view))
            view.add_command(row.id, std::move(command));
    }
}

void register_frame_commands(app_commands& commands)
{
    for (const command_row& row : command_rows()) {
        if (!bound_in(row, 'F'))
            continue;
        // No view is passed, so a row that needs one would be left out if it were given the letter
        // F.
        if (std::shared_ptr<command_i> command = make_command(row.id, 'F'))
            commands.set_command(row.id, std::move(command));
    }
    // These ids have no rows; each is a base id plus the position of the entry. The two ranges,
    // each dynamic_entries long, must stay clear of each other and of the ids in the table,
    // otherwise one id would be set twice.
    for (int n = 0; n < command_id::dynamic_entries; ++n)
        commands.set_command(command_id::first_track + n, make_track_command(n));
    for (int n = 0; n < command_id::dynamic_entries; ++n)
        commands.set_command(command_id::first_device + n, make_audio_device_command(n));
}

}  // namespace te
