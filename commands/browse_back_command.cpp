// commands/browse_back_command.cpp: "Back" (Backspace, Alt+Left): the
// search before the current one in the history, with the item that was
// focused there.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/view_state.h"

namespace te {
namespace {

class browse_back_command final : public command_i {
public:
    void invoke(view_state& state) override { (void)state.navigation().browse_back(); }
    bool enabled(const view_state& state) const override { return state.navigation().history().position() > 0; }
};

}  // namespace

std::shared_ptr<command_i> make_browse_back_command()
{
    return std::make_shared<browse_back_command>();
}

}  // namespace te
