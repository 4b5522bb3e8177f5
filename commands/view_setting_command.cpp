// commands/view_setting_command.cpp: the switches that change the layout
// ("Show favorites and searches", "Show Media Tools", "Scale up small
// photos and videos"): the setting flipped, the window laid out again.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

namespace te {
namespace {

class view_setting_command final : public command_i {
public:
    explicit view_setting_command(bool_setting setting) : m_setting(setting) {}
    void invoke(view_state& state) override
    {
        std::atomic<bool>& value = state.options().*m_setting;
        value = !value;
        state.request_layout();
    }
    bool checked(const view_state& state) const override { return state.options().*m_setting; }

private:
    const bool_setting m_setting;
};

}  // namespace

std::shared_ptr<command_i> make_view_setting_command(bool_setting setting)
{
    return std::make_shared<view_setting_command>(setting);
}

}  // namespace te
