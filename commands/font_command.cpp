// commands/font_command.cpp: "Small font", "Medium font", "Large font":
// the text height of the program; every cached font and height is made
// anew at the new size.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "render/resource_cache.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

namespace te {
namespace {

class font_command final : public command_i {
public:
    explicit font_command(int height) : m_height(height) {}
    void invoke(view_state& state) override
    {
        state.options().font_size = m_height;
        ::ui::set_font_size(m_height);
        ::ui::clear_font_cache();
        ::ui::clear_font_height_cache();
        state.shell().fonts_changed();
    }
    bool checked(const view_state& state) const override { return state.options().font_size == m_height; }

private:
    const int m_height;  // -13 small, -16 medium, -21 large
};

}  // namespace

std::shared_ptr<command_i> make_font_command(int height)
{
    return std::make_shared<font_command>(height);
}

}  // namespace te
