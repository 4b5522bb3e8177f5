// commands/browse_forward_command.cpp: "Forward" (Alt+Right): the search
// after the current one in the history.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/view_state.h"

namespace te {
namespace {

class browse_forward_command final : public command_i {
public:
    void invoke(view_state& state) override { (void)state.navigation().browse_forward(); }
    bool enabled(const view_state& state) const override
    {
        const history_state& history = state.navigation().history();
        return history.position() < static_cast<int>(history.entries().size()) - 1;
    }
};

}  // namespace

std::shared_ptr<command_i> make_browse_forward_command()
{
    return std::make_shared<browse_forward_command>();
}

}  // namespace te
