// commands/item_action_commands.cpp: flag, map, browser and download
// commands.
#include "commands/item_action_commands.h"

#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_actions.h"
#include "render/icon_numbers.h"
#include "shell/cloud_providers.h"
#include "shell/view_state.h"

namespace te {
namespace {

class flag_items_command final : public command_i {
public:
    explicit flag_items_command(std::int32_t flag) : m_flag(flag) {}
    // Flags are switched file by file, so on a mixed selection one call sets some and clears
    // others.
    void invoke(view_state& state) override { toggle_flags(state, m_flag); }
    bool enabled(const view_state& state) const override { return enabled_for_files(state); }
    bool checked(const view_state& state) const override
    {
        // Selected folders count here although toggle_flags changes files alone: an unflagged
        // folder in the selection keeps the mark off.
        return selection_flagged(state.selection().selected(), m_flag);
    }

private:
    // Compared as a whole value, not as a bit: an item holds one flag at a time, so setting 2 on
    // an item with 1 replaces it.
    const std::int32_t m_flag;  // 1 for action, 2 for delete
};

class open_map_command final : public command_i {
public:
    void invoke(view_state& state) override { open_in_maps(state); }
    // open_in_maps looks for the located file again and does nothing when it finds none.
    bool enabled(const view_state& state) const override { return state.selection().selection_has_location(); }
};

class open_cloud_command final : public command_i {
public:
    // The work queued behind this call keeps a reference to the registry, which must therefore
    // outlive it; the same holds for the download below.
    void invoke(view_state& state) override { open_in_browser(state, state.options().cloud_providers()); }
    bool enabled(const view_state& state) const override { return enabled_for_cloud_focus(state); }
};

class download_command final : public command_i {
public:
    void invoke(view_state& state) override { download_item(state, state.options().cloud_providers()); }
    bool enabled(const view_state& state) const override { return enabled_for_cloud_focus(state); }
};

}  // namespace

std::shared_ptr<command_i> make_flag_items_command(std::int32_t flag)
{
    return std::make_shared<flag_items_command>(flag);
}

std::shared_ptr<command_i> make_open_map_command()
{
    return std::make_shared<open_map_command>();
}

std::shared_ptr<command_i> make_open_cloud_command()
{
    return std::make_shared<open_cloud_command>();
}

std::shared_ptr<command_i> make_download_command()
{
    return std::make_shared<download_command>();
}

}  // namespace te
