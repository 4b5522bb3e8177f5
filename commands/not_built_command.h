// commands/not_built_command.h: the command bound to an id whose own
// command is not part of the program yet. Menus grey it; invoking it logs
// that the command is not built yet and, in the running window, says so.
#pragma once

#include "commands/command.h"

#include <functional>
#include <string>

namespace te {

class not_built_command final : public command_i {
public:
    // A stand-in for the command called `name` (its class and argument).
    explicit not_built_command(std::string name) : m_name(std::move(name)) {}

    // Logs the notice and shows it through the notice set; changes nothing.
    void invoke(view_state& state) override;
    // Never offered.
    bool enabled(const view_state& state) const override;
    // "NAME is not built yet".
    std::string tooltip(const view_state& state) const override;

    const std::string& name() const { return m_name; }

    // How the running window tells the user (null: only the log). User-
    // interface thread only.
    static void set_notice(std::function<void(const std::string&)> notice);

private:
    std::string m_name;
};

}  // namespace te
