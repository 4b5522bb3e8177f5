// commands/option_menus.h: the menus of the toolbar drop-down buttons that
// are built as they open, from the browsing state:
//  - the item-count menu (button 2048): the marker switches with their
//    counts, the show switches, "Show N untagged items" and its siblings
//    (each only when N is above 0, each a search for the media files
//    without that property), and the font sizes;
//  - the "Open" menu (button 40385): "with NAME" for every program of the
//    desktop that declares the content type of the shown item (of folders
//    when folders are selected), greyed as "Open with" is unless local
//    files or folders are selected (never for an item of an online
//    listing), then the fixed openers;
//  - the "Tag" menu (button 40386): the favourite tags, each switching that
//    tag across the selection, then "Tag...".
// User-interface thread only; the state, the command table and the
// program registry must outlive the menus.
#pragma once

#include "views/popup_command_menu.h"

#include <string>

namespace platform {
class application_registry_i;
}

namespace te {

class item_set;
class view_state;

// The number of displayed files the items view tints as large: those
// larger than the smallest displayed file.
int large_item_count(const item_set& displayed);

popup_command_menu item_count_menu(view_state& state, popup_commands_i& commands);
popup_command_menu open_with_menu(view_state& state, popup_commands_i& commands,
                                  platform::application_registry_i& programs);
popup_command_menu tag_menu(view_state& state, popup_commands_i& commands);

// The content type the "Open" menu lists programs for: "inode/directory"
// when `folders_selected`, else that `programs` give `shown_name` by its
// name (of "a.jpg" for an empty name).
std::string open_with_content_type(platform::application_registry_i& programs, const std::string& shown_name,
                                   bool folders_selected);

}  // namespace te
