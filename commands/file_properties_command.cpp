// commands/file_properties_command.cpp: "Open properties"
// (Ctrl+Shift+Enter): the file manager's properties of the selected files
// and folders, one window for all where it can. When no file manager
// answers nothing is shown.
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/desktop_services.h"
#include "commands/enabled_queries.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "commands/shell_handoff_commands.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

namespace te {
namespace {

class file_properties_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_files_or_folders(state); }
};

void file_properties_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, "Open Properties", [](const item_set& items) {
        return items.can_process("open properties", accept_all, /*folders_allowed=*/true);
    });
    if (!selected)
        return;
    std::vector<std::string> paths;
    for (const auto& folder : selected->folders)
        paths.push_back(folder->folder.str());
    for (const auto& file : selected->files)
        paths.push_back(file->path().str());
    (void)desktop_services(state.context()).show_properties(paths);
}

}  // namespace

std::shared_ptr<command_i> make_file_properties_command()
{
    return std::make_shared<file_properties_command>();
}

}  // namespace te
