// commands/full_screen_command.cpp: "Show fullscreen" (Space): into full
// screen and out again.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

namespace te {
namespace {

class full_screen_command final : public command_i {
public:
    void invoke(view_state& state) override { (void)state.shell().toggle_full_screen(); }
};

}  // namespace

std::shared_ptr<command_i> make_full_screen_command()
{
    return std::make_shared<full_screen_command>();
}

}  // namespace te
