// commands/edit_command.cpp: "Edit" (Ctrl+Enter): the editor for the one
// selected local photo, video or audio file.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/view_state.h"

namespace te {
namespace {

class edit_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        if (state.can_edit_selection() && state.navigation().shown_view() != view_mode::edit)
            state.navigation().show_view(view_mode::edit);
    }
    bool enabled(const view_state& state) const override { return state.can_edit_selection(); }
};

}  // namespace

std::shared_ptr<command_i> make_edit_command()
{
    return std::make_shared<edit_command>();
}

}  // namespace te
