// commands/repeat_mode_toggle.cpp: the repeat button of the media tools:
// next item, then the same item again, then off, then next item.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

namespace te {
namespace {

class repeat_mode_toggle final : public command_i {
public:
    void invoke(view_state& state) override
    {
        std::atomic<std::int32_t>& auto_play = state.options().auto_play;
        auto_play = auto_play == 1 ? 2 : auto_play == 2 ? 0 : 1;
        state.shell().tooltip_changed();
    }
    bool checked(const view_state& state) const override { return state.options().auto_play != 0; }
};

}  // namespace

std::shared_ptr<command_i> make_repeat_mode_toggle()
{
    return std::make_shared<repeat_mode_toggle>();
}

}  // namespace te
