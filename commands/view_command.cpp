// commands/view_command.cpp: "About" (F1), "Options" (F6), "Run tests" and
// the items view: switches to the view; choosing the page that is shown
// again returns to the items, and the items view chosen in the items view
// stays.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/view_state.h"

namespace te {
namespace {

class view_command final : public command_i {
public:
    explicit view_command(int view) : m_view(view) {}
    void invoke(view_state& state) override
    {
        navigation_state& navigation = state.navigation();
        int view = m_view;
        if (view == navigation.shown_view()) {
            if (view == view_mode::items)
                return;
            view = view_mode::items;
        }
        navigation.show_view(view);
    }
    bool checked(const view_state& state) const override { return state.navigation().shown_view() == m_view; }

private:
    const int m_view;  // te::view_mode
};

}  // namespace

std::shared_ptr<command_i> make_view_command(int view)
{
    return std::make_shared<view_command>(view);
}

}  // namespace te
