// commands/select_flags_command.cpp: "Select items flagged for action /
// delete": the listed items carrying the flag become the selection, in
// place of what was selected.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/listed_items.h"
#include "shell/view_state.h"

namespace te {
namespace {

class select_flags_command final : public command_i {
public:
    explicit select_flags_command(int flag) : m_flag(flag) {}
    void invoke(view_state& state) override
    {
        std::vector<std::shared_ptr<drawable_item>> flagged;
        for_each_listed_item(state, [&](const auto& item) {
            if (item->flag == m_flag)
                flagged.push_back(item);
        });
        state.selection().select_items(flagged, /*extend=*/false);
    }

private:
    const int m_flag;  // 1 for action, 2 for delete
};

}  // namespace

std::shared_ptr<command_i> make_select_flags_command(int flag)
{
    return std::make_shared<select_flags_command>(flag);
}

}  // namespace te
