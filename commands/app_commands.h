// commands/app_commands.h: the main window's command dispatch. A window
// command id means the command bound to it in the active view's map when
// there is one, else the one in the frame's map, else nothing; a view
// therefore overrides a frame command while it is active. Menus and
// toolbars ask enabled() and checked(); keys, menus and buttons call
// invoke(). User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "views/popup_command_menu.h"

#include <map>
#include <memory>
#include <set>

namespace te {

class command_i;
class view_base;
class view_state;

using command_map = std::map<int, std::shared_ptr<command_i>>;

class app_commands : public no_copy, public popup_commands_i {
public:
    // Ids that toolbars show enabled without asking a command: the three
    // drop-down buttons, the navigation panel toggle and the test button.
    static const std::set<int>& always_enabled();

    // Dispatch over `state` with no active view (only the frame answers);
    // `state` must outlive this.
    explicit app_commands(view_state& state);

    // The view whose map is searched first; null for none. It must stay
    // alive while it is the active one.
    void set_active_view(const view_base* view) { m_active = view; }
    // Binds `command` to `id` in the frame's map, replacing an earlier one.
    void set_command(int id, std::shared_ptr<command_i> command);
    const command_map& frame_commands() const { return m_commands; }

    // The command `id` (its low 16 bits) means now; null for none.
    std::shared_ptr<command_i> find(int id) const;
    // Runs the command of `id` with both depth counters raised (lowered
    // again on every way out, exceptions too); false when none is bound.
    // The enabled query is not asked.
    bool invoke(int id) override;
    // Offers the Qt `key` with Qt `modifiers` to `active` (may be null) as
    // its virtual-key number, then runs the command of its accelerator
    // (commands/key_dispatch.h). True when either took it.
    [[nodiscard]] bool dispatch_key(view_base* active, int key, int modifiers);
    // Toolbar state: an always-enabled id is enabled; otherwise its
    // command's query decides and an unbound id is disabled.
    bool enabled(int id) const override;
    // Menu state: only a bound command can be enabled, always-enabled or not.
    bool menu_enabled(int id) const;
    // The command's checked query; false without a command.
    bool checked(int id) const override;
    // The icon menus show beside `id` (command_icon); -1 for none.
    int icon(int id) const override;

    view_state& state() const { return m_state; }

private:
    view_state& m_state;
    const view_base* m_active = nullptr;
    command_map m_commands;
};

}  // namespace te
