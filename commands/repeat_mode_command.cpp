// commands/repeat_mode_command.cpp: "Autoplay next media item" (Ctrl+F7)
// and "Repeat play single media item": that mode, or off when it is the
// mode already.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

namespace te {
namespace {

class repeat_mode_command final : public command_i {
public:
    explicit repeat_mode_command(int mode) : m_mode(mode) {}
    void invoke(view_state& state) override
    {
        std::atomic<std::int32_t>& auto_play = state.options().auto_play;
        auto_play = auto_play == m_mode ? 0 : m_mode;
    }
    bool checked(const view_state& state) const override { return state.options().auto_play == m_mode; }

private:
    const int m_mode;  // 1 the next media item, 2 the same item again
};

}  // namespace

std::shared_ptr<command_i> make_repeat_mode_command(int mode)
{
    return std::make_shared<repeat_mode_command>(mode);
}

}  // namespace te
