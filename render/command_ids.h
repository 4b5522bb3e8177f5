// render/command_ids.h: the window command ids of the program by name.
// Menus, keys and toolbar buttons carry these numbers; the command table
// (commands/command_table.cpp) binds a command to each id that has one.
// The ids without a command name buttons that only show a tooltip or open a
// menu. Plain constants, any thread.
#pragma once

namespace te::command_id {

// Photo editor buttons (tooltips only).
inline constexpr int editor_save = 1;
inline constexpr int editor_cancel = 2;
inline constexpr int editor_reset = 3;
inline constexpr int editor_save_close = 2040;
inline constexpr int editor_save_as = 2041;
inline constexpr int editor_save_previous = 2042;
inline constexpr int editor_save_next = 2043;
inline constexpr int editor_save_options = 2044;
inline constexpr int editor_cancel_edits = 2045;
inline constexpr int editor_reset_straighten = 2052;
inline constexpr int editor_reset_colors = 2053;

// The search box's edit control.
inline constexpr int search_box = 2024;

// Main toolbar buttons without a menu item.
inline constexpr int item_count_menu = 2048;
inline constexpr int sort_menu = 2049;
inline constexpr int main_menu = 2050;
inline constexpr int upgrade = 2051;
inline constexpr int open_menu = 40385;
inline constexpr int tag_menu = 40386;
inline constexpr int tools_menu = 40387;
inline constexpr int test_menu = 40572;

// Ranges: audio track n is first_track + n, output device n first_device + n
// (n below dynamic_entries); entries of menus built at run time lie in
// first_runtime..last_runtime; the title item of a sub-menu at position p
// of a tracked menu is submenu_base + p.
inline constexpr int first_track = 2700;
inline constexpr int first_device = 2800;
inline constexpr int dynamic_entries = 64;
inline constexpr int first_runtime = 2900;
inline constexpr int last_runtime = 3000;
inline constexpr int submenu_base = 10000;

// Commands.
inline constexpr int about = 40003;
inline constexpr int browse_parent = 40005;
inline constexpr int browse_back = 40006;
inline constexpr int browse_forward = 40008;
inline constexpr int new_folder = 40010;
inline constexpr int rename = 40013;
inline constexpr int locate = 40015;
inline constexpr int print = 40016;
inline constexpr int tag = 40017;
inline constexpr int show_nav_bar = 40019;
inline constexpr int delete_items = 40020;
inline constexpr int revert = 40034;
inline constexpr int select_invert = 40035;
inline constexpr int copy_to_folder = 40053;
inline constexpr int move_to_folder = 40055;
inline constexpr int file_properties = 40059;
inline constexpr int email = 40083;
inline constexpr int resize = 40084;
inline constexpr int desktop_background = 40085;
inline constexpr int select_nothing = 40086;
inline constexpr int download = 40087;
inline constexpr int options = 40157;
inline constexpr int view_items = 40170;
inline constexpr int show_flatten = 40171;
inline constexpr int show_flagged_delete = 40172;
inline constexpr int show_flagged_action = 40173;
inline constexpr int nav_tags = 40175;
inline constexpr int nav_folders = 40176;
inline constexpr int nav_dates = 40177;
inline constexpr int nav_locations = 40178;
inline constexpr int nav_artists = 40179;
inline constexpr int nav_settings = 40180;
inline constexpr int nav_about = 40181;
inline constexpr int refresh = 40183;
inline constexpr int full_screen = 40184;
inline constexpr int show_thumbnails = 40185;
inline constexpr int autoplay_next = 40186;
inline constexpr int repeat_one = 40187;
inline constexpr int repeat_toggle = 40188;
inline constexpr int scale_up = 40189;
inline constexpr int select_all = 40190;
inline constexpr int related = 40191;
inline constexpr int show_media_tools = 40192;
inline constexpr int toggle_layout_scale = 40255;
inline constexpr int convert = 40317;
inline constexpr int combine = 40319;
inline constexpr int batch_edit = 40375;
inline constexpr int burn = 40376;
inline constexpr int open_with = 40384;
inline constexpr int import_items = 40467;
inline constexpr int previous_folder = 40471;
inline constexpr int next_folder = 40472;
inline constexpr int previous_item = 40473;
inline constexpr int next_item = 40474;
inline constexpr int play = 40512;
inline constexpr int volume = 40513;
inline constexpr int rotate_anticlockwise = 40514;
inline constexpr int rotate_clockwise = 40515;
inline constexpr int containing_folder = 40530;
inline constexpr int open_in_file_browser = 40532;
inline constexpr int search = 40536;
inline constexpr int capture = 40543;
inline constexpr int edit = 40545;
inline constexpr int copy = 40546;
inline constexpr int cut = 40547;
inline constexpr int paste = 40548;
inline constexpr int exit = 40549;
inline constexpr int rate_1 = 40555;
inline constexpr int rate_2 = 40556;
inline constexpr int rate_3 = 40557;
inline constexpr int rate_4 = 40558;
inline constexpr int rate_5 = 40559;
inline constexpr int remove_rating = 40560;
inline constexpr int sort_shuffle = 40575;
inline constexpr int sort_default = 40576;
inline constexpr int sort_size = 40577;
inline constexpr int sort_type = 40578;
inline constexpr int sort_location = 40579;
inline constexpr int sort_rating = 40580;
inline constexpr int sort_date_created = 40581;
inline constexpr int sort_date_modified = 40582;
inline constexpr int sort_pixels = 40583;
inline constexpr int sort_camera = 40584;
inline constexpr int test_view = 40586;
inline constexpr int test_crash = 40587;
inline constexpr int test_new_version = 40588;
inline constexpr int show_duplicate_markers = 40607;
inline constexpr int show_sidecar_markers = 40608;
inline constexpr int highlight_large_items = 40609;
inline constexpr int open_map = 40610;
inline constexpr int open_cloud = 40611;
inline constexpr int flag_action = 40612;
inline constexpr int flag_delete = 40613;
inline constexpr int select_flagged_delete = 40615;
inline constexpr int select_flagged_action = 40616;
inline constexpr int adjust_date = 40618;
inline constexpr int font_small = 40624;
inline constexpr int font_large = 40625;
inline constexpr int font_medium = 40627;
inline constexpr int scan = 40631;

}  // namespace te::command_id
