#include "commands/command_registration.h"

#include "commands/app_commands.h"
#include "commands/combine_command.h"
#include "commands/command_table.h"
#include "commands/convert_command.h"
#include "commands/copy_move_command.h"
#include "commands/cut_copy_command.h"
#include "commands/delete_command.h"
#include "commands/import_command.h"
#include "commands/item_action_commands.h"
#include "commands/not_built_command.h"
#include "commands/rename_command.h"
#include "commands/resize_command.h"
#include "commands/revert_command.h"
#include "commands/rotate_command.h"
#include "render/command_ids.h"
#include "views/view_base.h"

#include <cstring>
#include <string>

namespace te {
namespace {

// Whether table row `row` is bound in map `map`.
bool bound_in(const command_row& row, char map)
{
    return std::strchr(row.maps, map) != nullptr;
}

// The command class `row` names in map `map`.
std::string command_name(const command_row& row, char map)
{
    if (row.id == command_id::refresh && map == 'T')
        return "run_tests_command";
    return row.command;
}

// The command built for `id`; null while it is a placeholder.
std::shared_ptr<command_i> built_command(int id)
{
    switch (id) {
    case command_id::resize: return make_resize_command();
    case command_id::rotate_anticlockwise: return make_rotate_command(/*clockwise=*/false);
    case command_id::rotate_clockwise: return make_rotate_command(/*clockwise=*/true);
    case command_id::convert: return make_convert_command();
    case command_id::combine: return make_combine_command();
    case command_id::rate_1: return make_rate_items_command(1);
    case command_id::rate_2: return make_rate_items_command(2);
    case command_id::rate_3: return make_rate_items_command(3);
    case command_id::rate_4: return make_rate_items_command(4);
    case command_id::rate_5: return make_rate_items_command(5);
    case command_id::remove_rating: return make_rate_items_command(0);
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
    default: return nullptr;
    }
}

}  // namespace

std::shared_ptr<command_i> make_command(int id, char map)
{
    const command_row* row = find_command_row(id);
    if (!row)
        return nullptr;
    if (auto built = built_command(id))
        return built;
    return std::make_shared<not_built_command>(command_name(*row, map));
}

void register_view_commands(char map, view_base& view)
{
    for (const command_row& row : command_rows()) {
        if (bound_in(row, map))
            view.add_command(row.id, make_command(row.id, map));
    }
}

void register_frame_commands(app_commands& commands)
{
    for (const command_row& row : command_rows()) {
        if (bound_in(row, 'F'))
            commands.set_command(row.id, make_command(row.id, 'F'));
    }
    for (int n = 0; n < command_id::dynamic_entries; ++n)
        commands.set_command(command_id::first_track + n,
                             std::make_shared<not_built_command>("track_command(-1, " + std::to_string(n) + ")"));
    for (int n = 0; n < command_id::dynamic_entries; ++n)
        commands.set_command(command_id::first_device + n,
                             std::make_shared<not_built_command>("audio_device_command(" + std::to_string(n) + ")"));
}

}  // namespace te
