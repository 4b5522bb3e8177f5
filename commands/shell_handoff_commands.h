// commands/shell_handoff_commands.h: the commands that hand the selection
// or the focus item to the desktop, or make something new in the shown
// folder: "Open with", "Open containing folder", "Open in file browser",
// "Open properties", "New Folder" and "Paste"; and the pieces of them that
// stand on their own. One command a file. User-interface thread only.
#pragma once

#include "platform/write_fs.h"

#include <memory>
#include <optional>
#include <string>

namespace te {

class command_i;

std::shared_ptr<command_i> make_open_with_command();
std::shared_ptr<command_i> make_containing_folder_command();
std::shared_ptr<command_i> make_open_in_file_browser_command();
std::shared_ptr<command_i> make_file_properties_command();
std::shared_ptr<command_i> make_new_folder_command();
std::shared_ptr<command_i> make_edit_paste_command();

// Creates "New Folder" in `folder`, else the first of "New Folder 1" ..
// "New Folder 99" that can be created; returns the name made. None when
// all 100 failed; `last_tried` then holds the path of "New Folder 99".
[[nodiscard]] std::optional<std::string> create_new_folder(const std::string& folder, std::string& last_tried);

// Whether the clipboard offers files or a picture, as last seen when it
// changed (no clipboard read per call). The first call starts watching.
bool clipboard_offers_paste();

}  // namespace te
