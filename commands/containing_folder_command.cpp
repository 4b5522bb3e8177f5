// commands/containing_folder_command.cpp: "Open containing folder"
// (Ctrl+Shift+O): shows the focus item's folder with the item selected
// once listed. Nothing without a focus item.
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/shell_handoff_commands.h"
#include "shell/view_state.h"

namespace te {
namespace {

class containing_folder_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_focus(state); }
};

void containing_folder_command::invoke(view_state& state)
{
    const auto& focus = state.selection().focus();
    if (!focus)
        return;
    item_set as_set;
    focus->add_to(as_set);
    folder_path folder;
    std::string name;
    if (!as_set.files.empty()) {
        const file_path path = as_set.files.front()->path();
        folder = path.folder();
        name = path.name().c_str();
    } else if (!as_set.folders.empty()) {
        folder = as_set.folders.front()->folder.parent();
        name = as_set.folders.front()->name.c_str();
    }
    if (folder.is_empty())
        return;
    search_t target;
    target.selectors.push_back(item_selector{folder});
    (void)state.navigation().navigate_focusing(target, name);  // a vanished folder changes nothing
}

}  // namespace

std::shared_ptr<command_i> make_containing_folder_command()
{
    return std::make_shared<containing_folder_command>();
}

}  // namespace te
