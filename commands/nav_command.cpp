// commands/nav_command.cpp: the buttons under the navigation panel:
// folders, dates, places, artists and tags list that section in the panel
// (over the items view), options and about show their page. A button that
// is checked already does nothing.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

namespace te {
namespace {

// The pages that have no section of their own.
bool is_page(int view)
{
    return view == view_mode::about || view == view_mode::settings;
}

class nav_command final : public command_i {
public:
    nav_command(int section, int view) : m_section(section), m_view(view) {}
    void invoke(view_state& state) override
    {
        if (checked(state))
            return;
        if (state.navigation().shown_view() != m_view)
            state.navigation().show_view(m_view);
        if (m_section != 0)
            state.shell().show_navigation_section(m_section);
    }
    bool checked(const view_state& state) const override
    {
        const int shown = state.navigation().shown_view();
        if (is_page(m_view) || is_page(shown))
            return shown == m_view;
        return state.shell().navigation_section() == m_section;
    }

private:
    const int m_section;  // navigation_kind; 0 for a page
    const int m_view;     // te::view_mode
};

}  // namespace

std::shared_ptr<command_i> make_nav_command(int section, int view)
{
    return std::make_shared<nav_command>(section, view);
}

}  // namespace te
