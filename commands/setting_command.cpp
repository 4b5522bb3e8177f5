// commands/setting_command.cpp: the marker switches of the grid ("Show
// duplicate markers in red" ...): the setting flipped, the view repainted.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

namespace te {
namespace {

class setting_command final : public command_i {
public:
    explicit setting_command(bool_setting setting) : m_setting(setting) {}
    void invoke(view_state& state) override
    {
        std::atomic<bool>& value = state.options().*m_setting;
        value = !value;
        state.request_repaint();
    }
    bool checked(const view_state& state) const override { return state.options().*m_setting; }

private:
    const bool_setting m_setting;
};

}  // namespace

std::shared_ptr<command_i> make_setting_command(bool_setting setting)
{
    return std::make_shared<setting_command>(setting);
}

}  // namespace te
