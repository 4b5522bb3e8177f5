// commands/not_built_command.h: the command bound to an id whose own
// command is not part of the program yet. Menus grey it; invoking it logs
// and reports that the command is not built yet.
#pragma once

#include "commands/command.h"

#include <string>

namespace te {

class not_built_command final : public command_i {
public:
    // A stand-in for the command called `name` (its class and argument).
    explicit not_built_command(std::string name) : m_name(std::move(name)) {}

    // Logs the notice; changes nothing.
    void invoke(view_state& state) override;
    // Never offered.
    bool enabled(const view_state& state) const override;
    // "NAME is not built yet".
    std::string tooltip(const view_state& state) const override;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

}  // namespace te
