// commands/select_invert_command.cpp: "Invert Selection": every listed item
// selected that was not, and the other way round.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/listed_items.h"
#include "shell/view_state.h"

namespace te {
namespace {

class select_invert_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        for_each_listed_item(state, [](const auto& item) { item->selected = !item->selected; });
        state.selection().update_selection();
    }
};

}  // namespace

std::shared_ptr<command_i> make_select_invert_command()
{
    return std::make_shared<select_invert_command>();
}

}  // namespace te
