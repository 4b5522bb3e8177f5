// commands/show_flatten_command.cpp: "Show items in subfolders": the first
// folder of the current search with everything below it; the search's
// other folders and its terms are dropped. Offered while a folder is shown.
#include "commands/browse_commands.h"

#include "catalogue/search.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "shell/view_state.h"

namespace te {
namespace {

class show_flatten_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        const search_t& shown = state.navigation().search();
        if (shown.selectors.empty() || shown.selectors.front().folder.is_empty())
            return;
        search_t target;
        target.selectors.push_back(item_selector{shown.selectors.front().folder});
        target.selectors.front().recursive = true;
        (void)state.navigation().navigate(target);
    }
    bool enabled(const view_state& state) const override { return enabled_for_folder_view(state); }
};

}  // namespace

std::shared_ptr<command_i> make_show_flatten_command()
{
    return std::make_shared<show_flatten_command>();
}

}  // namespace te
