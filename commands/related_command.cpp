// commands/related_command.cpp: "Duplicate or related items": a search
// with no folders and no terms, related to the focus item (an item of an
// online listing by its account and listing name).
#include "commands/browse_commands.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/search.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "shell/view_state.h"

namespace te {
namespace {

class related_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        search_t target;
        const auto& focus = state.selection().focus();
        if (const auto* file = dynamic_cast<const file_item*>(focus.get())) {
            target.related_folder = file->folder;
            target.related_name = file->name;
        } else if (const auto* folder = dynamic_cast<const folder_item*>(focus.get())) {
            target.related_folder = folder->folder.parent();
            target.related_name = folder->name;
        }
        (void)state.navigation().navigate(target);
    }
    bool enabled(const view_state& state) const override { return enabled_for_focus(state); }
};

}  // namespace

std::shared_ptr<command_i> make_related_command()
{
    return std::make_shared<related_command>();
}

}  // namespace te
