// commands/sort_command.cpp: "Shuffle", "Default", "by Size" ...: the
// order of the listed items, which also chooses their grouping. Choosing
// the current order again does nothing, except for the shuffle, which
// draws every listed file a new key and so reorders every time.
#include "commands/browse_commands.h"

#include "catalogue/file_item.h"
#include "catalogue/sort_order.h"
#include "commands/command.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

namespace te {
namespace {

class sort_command final : public command_i {
public:
    explicit sort_command(int order) : m_order(static_cast<sort_order>(order)) {}
    void invoke(view_state& state) override
    {
        selection_state& listing = state.selection();
        if (m_order == listing.order() && m_order != sort_order::shuffle)
            return;
        if (m_order == sort_order::shuffle)
            for (const auto& file : listing.items().files)
                file->sort_random = state.random();
        listing.set_order(m_order, state.navigation().search());
        state.shell().sort_changed();
    }
    bool checked(const view_state& state) const override { return state.selection().order() == m_order; }

private:
    const sort_order m_order;
};

}  // namespace

std::shared_ptr<command_i> make_sort_command(int order)
{
    return std::make_shared<sort_command>(order);
}

}  // namespace te
