// commands/select_nothing_command.cpp: "Select None": no listed item stays
// selected; offered while something is.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/listed_items.h"
#include "shell/view_state.h"

namespace te {
namespace {

class select_nothing_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        // Clears the flags on the items themselves; update_selection has to come after the loop,
        // when no listed item is flagged any more.
        for_each_listed_item(state, [](const auto& item) { item->selected = false; });
        state.selection().update_selection();
    }
    bool enabled(const view_state& state) const override
    {
        // Reads the set the selection already holds instead of walking the listed items; one
        // folder or one file is enough.
        const item_set& selected = state.selection().selected();
        return !selected.folders.empty() || !selected.files.empty();
    }
};

}  // namespace

std::shared_ptr<command_i> make_select_nothing_command()
{
    return std::make_shared<select_nothing_command>();
}

}  // namespace te
