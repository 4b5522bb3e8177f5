/*
 * Holds the fixed data that ties command ids to their names, maps, texts and keys, and the
 * functions that hand it out. One array describes the commands, a row for each id; the other lists
 * key combinations and refers to commands by id only. Registration walks the first array to fill
 * the maps and looks single rows up by binary search, so the order of its rows is part of the
 * contract. Both arrays are constant and live as long as the program, so callers get views and
 * pointers into them and own nothing.
 */
#include "commands/command_table.h"

#include "render/command_ids.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

namespace te {
namespace {

namespace id = command_id;

// The Qt modifiers are turned into plain integers so that they can be joined with | in the key
// table and stored as one number, with 0 for a key pressed alone. Each is a single separate bit:
// control is 0x04000000 and shift 0x02000000, so ctrl | shift is 0x06000000 and can be mistaken
// for neither of them.
constexpr int ctrl = static_cast<int>(Qt::ControlModifier);
constexpr int shift = static_cast<int>(Qt::ShiftModifier);
constexpr int alt = static_cast<int>(Qt::AltModifier);

// The rows must stand in ascending order of id, each id once, because find_command_row searches by
// halving; a row put in the wrong place may not be found, and its command would then not be bound.
// The third field lists the maps that bind the command, one letter each: about has "FAS" and goes
// into the maps F, A and S. The second field names the command with its arguments, but
// make_command chooses the factory by id, so changing "sort_command(9)" here does not change how
// sort_pixels sorts; that number comes from sort_orders in the registration code.
const command_row rows[] = {
    {id::upgrade, "upgrade_command", "F", "", 79},
    {id::about, "view_command(4)", "FAS", "About", 86},
    {id::browse_parent, "browse_parent_command", "F", "Parent", 41},
    {id::browse_back, "browse_back_command", "F", "Back", 2},
    {id::browse_forward, "browse_forward_command", "F", "Forward", 32},
    {id::new_folder, "new_folder_command", "I", "New Folder", 21},
    {id::rename, "rename_command", "I", "Rename", 71},
    {id::locate, "locate_command", "IM", "Add location", 27},
    {id::print, "print_command", "IM", "Print", 46},
    {id::tag, "tag_command", "IM", "Tag", 70},
    {id::show_nav_bar, "view_setting_command (setting \"show_nav_bar\")", "F", "Show favorites and searches", 31},
    {id::delete_items, "delete_command", "IM", "Delete", 7},
    {id::revert, "revert_command", "IM", "Revert to original", 83},
    {id::select_invert, "select_invert_command", "I", "Invert Selection", -1},
    {id::copy_to_folder, "copy_move_command(0)", "IM", "Copy to Folder", 101},
    {id::move_to_folder, "copy_move_command(1)", "IM", "Move to Folder", 100},
    {id::file_properties, "file_properties_command", "IM", "Open properties", -1},
    {id::email, "email_command", "I", "Email", 30},
    {id::resize, "resize_command", "I", "Resize", 50},
    {id::desktop_background, "desktop_background_command", "IM", "Desktop Background", 78},
    {id::select_nothing, "select_nothing_command", "IM", "Select None", -1},
    {id::download, "download_command", "IM", "Download", 96},
    {id::options, "view_command(5)", "FAS", "Options", 40},
    {id::view_items, "view_command(1)", "FAS", "", 25},
    {id::show_flatten, "show_flatten_command", "I", "Show items in subfolders", -1},
    {id::show_flagged_delete, "show_flags_command(2)", "I", "Show items flagged for delete", -1},
    {id::show_flagged_action, "show_flags_command(1)", "I", "Show items flagged for action", -1},
    {id::nav_tags, "nav_command(section 5, view 1)", "F", "", -1},
    {id::nav_folders, "nav_command(section 1, view 1)", "F", "", -1},
    {id::nav_dates, "nav_command(section 2, view 1)", "F", "", -1},
    {id::nav_locations, "nav_command(section 3, view 1)", "F", "", -1},
    {id::nav_artists, "nav_command(section 4, view 1)", "F", "", -1},
    {id::nav_settings, "nav_command(section 0, view 5)", "F", "", -1},
    {id::nav_about, "nav_command(section 0, view 4)", "F", "", -1},
    {id::refresh, "refresh_command", "IMT", "Refresh", 49},
    {id::full_screen, "full_screen_command (main window)", "F", "Show fullscreen", 22},
    {id::show_thumbnails, "show_thumbnails_command", "F", "Hide/Show Thumbnails", 25},
    {id::autoplay_next, "repeat_mode_command(1)", "F", "Autoplay next media item", 47},
    {id::repeat_one, "repeat_mode_command(2)", "F", "Repeat play single media item", 48},
    {id::repeat_toggle, "repeat_mode_toggle", "F", "", 47},
    {id::scale_up, "view_setting_command (setting \"ScaleUp\")", "F", "Scale up small photos and videos", 85},
    {id::select_all, "select_all_command", "I", "Select All", -1},
    {id::related, "related_command", "IM", "Duplicate or related items", 82},
    {id::show_media_tools, "view_setting_command (setting \"show_media_tools\")", "F", "Show Media Tools", 88},
    {id::toggle_layout_scale, "toggle_layout_scale_command (items view)", "I", "Toggle item thumbnail size", 76},
    {id::convert, "convert_command", "I", "Convert to Jpeg", 11},
    {id::combine, "combine_command", "I", "Combine to PDF", -1},
    {id::batch_edit, "batch_edit_command", "I", "Batch edit copyright, artist and album", 5},
    {id::burn, "burn_command", "I", "Burn to Disk", 15},
    {id::open_with, "open_with_command", "IM", "Open with", 36},
    {id::import_items, "import_command", "F", "Import", 24},
    {id::previous_folder, "next_previous_command(previous, folders)", "F", "Previous folder or search", 4},
    {id::next_folder, "next_previous_command(next, folders)", "F", "Next folder or search", 34},
    {id::previous_item, "next_previous_command(previous, items)", "F", "Previous item", 3},
    {id::next_item, "next_previous_command(next, items)", "F", "Next item", 33},
    {id::play, "play_command", "F", "Play/Pause", 45},
    {id::volume, "volume_command", "IM", "Toggle Volume", 65},
    {id::rotate_anticlockwise, "rotate_command(0)", "IM", "Rotate Anticlockwise", 52},
    {id::rotate_clockwise, "rotate_command(1)", "IM", "Rotate Clockwise", 51},
    {id::containing_folder, "containing_folder_command", "IM", "Open containing folder", -1},
    {id::open_in_file_browser, "open_in_file_browser_command", "IM", "Open in file browser", -1},
    {id::search, "search_command (main window)", "F", "Search", 57},
    {id::capture, "capture_command", "IM", "Save current video frame", -1},
    {id::edit, "edit_commmand", "IM", "Edit", 17},
    {id::copy, "cut_copy_command(0)", "IM", "Copy", -1},
    {id::cut, "cut_copy_command(1)", "I", "Cut", -1},
    {id::paste, "edit_paste_command", "I", "Paste", -1},
    {id::exit, "exit_command", "F", "Exit", -1},
    {id::rate_1, "rate_items_command(1)", "IM", "Rate 1 Star", -1},
    {id::rate_2, "rate_items_command(2)", "IM", "Rate 2 Stars", -1},
    {id::rate_3, "rate_items_command(3)", "IM", "Rate 3 Stars", -1},
    {id::rate_4, "rate_items_command(4)", "IM", "Rate 4 Stars", -1},
    {id::rate_5, "rate_items_command(5)", "IM", "Rate 5 Stars", -1},
    {id::remove_rating, "rate_items_command(0)", "IM", "Remove Rating", -1},
    {id::sort_shuffle, "sort_command(1)", "I", "Shuffle", -1},
    {id::sort_default, "sort_command(0)", "I", "Default", -1},
    {id::sort_size, "sort_command(2)", "I", "by Size", -1},
    {id::sort_type, "sort_command(3)", "I", "by Type", -1},
    {id::sort_location, "sort_command(4)", "I", "by Location", -1},
    {id::sort_rating, "sort_command(5)", "I", "by Rating", -1},
    {id::sort_date_created, "sort_command(6)", "I", "by Date Created", -1},
    {id::sort_date_modified, "sort_command(7)", "I", "by Date Modified", -1},
    {id::sort_pixels, "sort_command(9)", "I", "by Pixels", -1},
    {id::sort_camera, "sort_command(8)", "I", "by Camera", -1},
    {id::test_view, "view_command(6)", "F", "Run tests", -1},
    {id::test_crash, "crash_command (main window)", "F", "Test crash report", -1},
    {id::test_new_version, "test_new_version_command (main window)", "F", "Test new version", -1},
    {id::show_duplicate_markers, "setting_command (setting \"ShowDuplicateMarkers\")", "F", "Show duplicate markers in red", -1},
    {id::show_sidecar_markers, "setting_command (setting \"ShowSidecarMarkers\")", "F", "Show sidecar markers in green", -1},
    {id::highlight_large_items, "setting_command (setting \"HighlightLargeItems\")", "F", "Highlight large items in yellow", -1},
    {id::open_map, "open_google_map_command", "IM", "Open in google maps", 27},
    {id::open_cloud, "open_cloud_command", "IM", "Open in browser", 89},
    {id::flag_action, "flag_items_command(1)", "F", "for Action", 19},
    {id::flag_delete, "flag_items_command(2)", "F", "for Delete", 13},
    {id::select_flagged_delete, "select_flags_command(2)", "I", "Select items flagged for delete ", -1},
    {id::select_flagged_action, "select_flags_command(1)", "I", "Select items flagged for action ", -1},
    {id::adjust_date, "adjust_date_command", "I", "Adjust Date and Time", 72},
    {id::font_small, "font_command(-13)", "F", "Small font", -1},
    {id::font_large, "font_command(-21)", "F", "Large font", -1},
    {id::font_medium, "font_command(-16)", "F", "Medium font", -1},
    {id::scan, "scan_command", "F", "Scan", 55},
};

// Each entry is a command id, a key and its modifiers. A command may have several keys, such as
// the two for search, and each gets an entry of its own. A combination must occur once at most,
// since two entries with the same key and modifiers would name two commands for one press;
// Key_Return, for example, serves play, open_with, edit and file_properties, told apart by
// modifiers alone. An entry says nothing about maps: F5 names just the id refresh, and what it
// runs depends on the command bound to that id, which is how the test view can run its tests on
// it.
const accelerator keys[] = {
    {id::about, Qt::Key_F1, 0},
    {id::browse_parent, Qt::Key_Up, alt},
    {id::browse_back, Qt::Key_Backspace, 0},
    {id::browse_back, Qt::Key_Left, alt},
    {id::browse_forward, Qt::Key_Right, alt},
    {id::new_folder, Qt::Key_N, ctrl},
    {id::rename, Qt::Key_F2, 0},
    {id::locate, Qt::Key_L, 0},
    {id::tag, Qt::Key_T, ctrl},
    {id::tag, Qt::Key_T, 0},
    {id::show_nav_bar, Qt::Key_F4, 0},
    {id::delete_items, Qt::Key_Delete, 0},
    {id::revert, Qt::Key_Z, ctrl | shift},
    {id::select_invert, Qt::Key_D, ctrl},
    {id::copy_to_folder, Qt::Key_C, ctrl | shift},
    {id::move_to_folder, Qt::Key_X, ctrl | shift},
    {id::file_properties, Qt::Key_Return, ctrl | shift},
    {id::email, Qt::Key_F10, 0},
    {id::resize, Qt::Key_R, ctrl},
    {id::select_nothing, Qt::Key_U, ctrl},
    {id::download, Qt::Key_V, ctrl | shift},
    {id::options, Qt::Key_F6, 0},
    {id::view_items, Qt::Key_N, ctrl | shift},
    {id::show_flagged_delete, Qt::Key_M, ctrl | shift},
    {id::show_flagged_action, Qt::Key_P, ctrl | shift},
    {id::refresh, Qt::Key_F5, 0},
    {id::full_screen, Qt::Key_Space, 0},
    {id::show_thumbnails, Qt::Key_F11, ctrl},
    {id::autoplay_next, Qt::Key_F7, ctrl},
    {id::scale_up, Qt::Key_F11, ctrl | shift},
    {id::select_all, Qt::Key_A, ctrl},
    {id::related, Qt::Key_R, ctrl | shift},
    {id::toggle_layout_scale, Qt::Key_Equal, ctrl},
    {id::convert, Qt::Key_F8, 0},
    {id::batch_edit, Qt::Key_B, ctrl},
    {id::open_with, Qt::Key_O, ctrl},
    {id::open_with, Qt::Key_Return, shift},
    {id::import_items, Qt::Key_F9, 0},
    {id::previous_folder, Qt::Key_Left, ctrl | shift},
    {id::next_folder, Qt::Key_Right, ctrl | shift},
    {id::play, Qt::Key_Return, 0},
    {id::volume, Qt::Key_F7, 0},
    {id::rotate_anticlockwise, Qt::Key_BracketLeft, 0},
    {id::rotate_clockwise, Qt::Key_BracketRight, 0},
    {id::containing_folder, Qt::Key_O, ctrl | shift},
    {id::open_in_file_browser, Qt::Key_O, alt},
    {id::search, Qt::Key_F, ctrl},
    {id::search, Qt::Key_F3, 0},
    {id::edit, Qt::Key_Return, ctrl},
    {id::copy, Qt::Key_C, ctrl},
    {id::copy, Qt::Key_Insert, ctrl},
    {id::cut, Qt::Key_X, ctrl},
    {id::cut, Qt::Key_Delete, shift},
    {id::paste, Qt::Key_V, ctrl},
    {id::paste, Qt::Key_Insert, shift},
    // Quit and close the window as on every Linux desktop: the one window
    // closing ends the program.
    {id::exit, Qt::Key_Q, ctrl},
    {id::exit, Qt::Key_W, ctrl},
    {id::rate_1, Qt::Key_1, 0},
    {id::rate_2, Qt::Key_2, 0},
    {id::rate_3, Qt::Key_3, 0},
    {id::rate_4, Qt::Key_4, 0},
    {id::rate_5, Qt::Key_5, 0},
    {id::remove_rating, Qt::Key_0, 0},
    {id::sort_default, Qt::Key_Down, alt},
    {id::flag_action, Qt::Key_P, 0},
    {id::flag_delete, Qt::Key_M, 0},
    {id::select_flagged_delete, Qt::Key_M, ctrl},
    {id::select_flagged_action, Qt::Key_P, ctrl},
    {id::adjust_date, Qt::Key_D, ctrl | shift},
    {id::scan, Qt::Key_F9, ctrl},
};

}  // namespace

// The span refers to the static array, so nothing is copied and it stays valid for the whole run.
// Walking it visits the rows in id order, which is also the order in which the register functions
// bind them.
std::span<const command_row> command_rows()
{
    return rows;
}

// Returns a pointer into the static table, which the caller must not free, or null for an id that
// has no row. Callers have to test for null, as make_command does. Inside this function `id` is
// the parameter and hides the namespace alias of the same name.
const command_row* find_command_row(int id)
{
    // Finds the first row whose id is not less than the one sought, comparing through the id
    // member, so no dummy row has to be built for the search. With about a hundred rows this takes
    // some seven comparisons. On an unsorted table the result would be meaningless, with no error
    // to show it.
    const auto found = std::ranges::lower_bound(rows, id, {}, &command_row::id);
    // Two ways to miss are handled. An id above all others gives the end, which must be tested
    // first because it cannot be dereferenced; an id that falls in a gap gives the next higher
    // row, which the comparison of ids rejects.
    return found != std::end(rows) && found->id == id ? &*found : nullptr;
}

// Also a view of static data, valid for the whole run. Unlike the rows, the entries need no
// particular order for the code here, as nothing searches them by halving; keeping them in the
// order of the rows makes a command's keys easy to find.
std::span<const accelerator> accelerators()
{
    return keys;
}

}  // namespace te
