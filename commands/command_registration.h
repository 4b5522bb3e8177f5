// commands/command_registration.h: fills the command maps from the
// command table. Every binding makes its own command object, so an id
// bound in two maps has two independent commands.
#pragma once

#include <memory>

namespace te {

class app_commands;
class command_i;
class view_base;

// The command of table row `id` for map `map` (a letter of command_table.h),
// filling the map of `view` (null: the frame's map, or no view at hand);
// null for an id not in the table and for a row whose command the view of
// `map` makes itself (the test view's F5).
std::shared_ptr<command_i> make_command(int id, char map, view_base* view = nullptr);
// Binds the table's commands of map `map` (I, M, A, S or T) in `view`; a
// command the view makes itself is left as the view bound it.
void register_view_commands(char map, view_base& view);
// Binds the frame's commands, then an audio-track and an output-device
// command for each of the 64 entries.
void register_frame_commands(app_commands& commands);

}  // namespace te
