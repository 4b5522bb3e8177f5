// commands/volume_command.cpp: "Toggle Volume" (F7): steps the volume down
// 999, 888, 777, 666, silent, and from silent back to 999.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include <algorithm>

namespace te {
namespace {

class volume_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        state.options().volume = next_volume(state.options().volume);
        state.shell().media_state_changed();
    }
};

}  // namespace

int next_volume(int volume)
{
    if (volume == 0)
        return 999;
    for (const int step : {999, 888, 777, 666, 0})
        if (step < volume)
            return step;
    return std::clamp(volume, 0, 1000);
}

std::shared_ptr<command_i> make_volume_command()
{
    return std::make_shared<volume_command>();
}

}  // namespace te
