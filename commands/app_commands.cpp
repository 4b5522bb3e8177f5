/*
 * Resolves a window command id to a command object and runs it or asks for its state. Lookups go
 * through find(), which tries the active view first and then m_commands, so running, enabling and
 * checking agree on which command an id means. Nothing is cached: a changed view or binding counts
 * from the next call.
 */
#include "commands/app_commands.h"

#include "commands/command.h"
#include "commands/command_texts.h"
#include "foundation/app_context.h"
#include "render/command_ids.h"
#include "shell/view_state.h"
#include "views/view_base.h"

#include <cstdint>
#include <utility>

namespace te {

const std::set<int>& app_commands::always_enabled()
{
    static const std::set<int> ids{command_id::item_count_menu, command_id::sort_menu, command_id::main_menu,
                                   command_id::show_nav_bar, command_id::test_menu};
    return ids;
}

app_commands::app_commands(view_state& state) : m_state(state) {}

void app_commands::set_command(int id, std::shared_ptr<command_i> command)
{
    m_commands[id] = std::move(command);
}

std::shared_ptr<command_i> app_commands::find(int id) const
{
    // Only the low 16 bits count, so 0x10005 looks up 5.
    const int key = static_cast<std::uint16_t>(id);
    if (m_active) {
        if (auto bound = m_active->find_command(key))
            return bound;
    }
    const auto found = m_commands.find(key);
    return found == m_commands.end() ? nullptr : found->second;
}

bool app_commands::invoke(int id)
{
    // Both counters go up before the lookup and come down in reverse order, command_depth first.
    const scope_locked_inc interacting(m_state.context().jobs.interaction_depth);
    const scope_locked_inc running(m_state.context().jobs.command_depth);
    // This shared pointer keeps the command alive even if its id is rebound while it runs.
    const auto command = find(id);
    if (!command)
        return false;
    command->invoke(m_state);
    return true;
}

bool app_commands::enabled(int id) const
{
    if (always_enabled().contains(id))
        return true;
    return menu_enabled(id);
}

bool app_commands::menu_enabled(int id) const
{
    const auto command = find(id);
    return command && command->enabled(m_state);
}

bool app_commands::checked(int id) const
{
    const auto command = find(id);
    return command && command->checked(m_state);
}

int app_commands::icon(int id) const
{
    return command_icon(id);
}

}  // namespace te
