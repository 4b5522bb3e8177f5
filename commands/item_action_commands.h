// commands/item_action_commands.h: the commands that act on the selected
// items' flags and on the shown cloud item (commands/item_actions.h does
// the work): "Flag for Action" and "Flag for Delete" (P and M), "Open in
// google maps", "Open in browser" and "Download". The rating commands are
// in commands/rate_command.h. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace te {

class command_i;

// Switches `flag` (1 for action, 2 for delete) on the selected files.
std::shared_ptr<command_i> make_flag_items_command(std::int32_t flag);
// Opens the map at the first selected file that has coordinates.
std::shared_ptr<command_i> make_open_map_command();
// Opens the shown cloud item's web page / saves it to a file.
std::shared_ptr<command_i> make_open_cloud_command();
std::shared_ptr<command_i> make_download_command();

}  // namespace te
