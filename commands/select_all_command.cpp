// commands/select_all_command.cpp: "Select All": every listed item.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/listed_items.h"
#include "shell/view_state.h"

namespace te {
namespace {

class select_all_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        // The flags are set straight on the items, past state.selection(), so update_selection
        // follows once, after the whole loop, when every flag has its final value.
        for_each_listed_item(state, [](const auto& item) { item->selected = true; });
        state.selection().update_selection();
    }
};

}  // namespace

std::shared_ptr<command_i> make_select_all_command()
{
    return std::make_shared<select_all_command>();
}

}  // namespace te
