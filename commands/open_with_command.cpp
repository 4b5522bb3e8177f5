// commands/open_with_command.cpp: "Open with" (Ctrl+O, Shift+Enter): the
// user picks one of the programs that declare the focus item's type
// (commands/applications_auto_complete.h) and it is started with the
// selected files as its arguments. The chosen name is remembered among the
// recent programs whether or not a program of that name was found.
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/applications_auto_complete.h"
#include "commands/command.h"
#include "commands/desktop_services.h"
#include "commands/enabled_queries.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "commands/shell_handoff_commands.h"
#include "shell/view_state.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/message_popup.h"
#include "ui/search_control.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr char open_with_title[] = "open with";
constexpr int open_with_icon = 32;
constexpr int open_with_width = 400;

class open_with_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_files(state); }
};

void open_with_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, open_with_title, [](const item_set& items) {
        return items.can_process("open with", accept_all, /*folders_allowed=*/false);
    });
    if (!selected)
        return;
    platform::application_registry_i& programs = desktop_services(state.context()).programs();
    auto source = std::make_shared<applications_auto_complete>(
        programs, applications_auto_complete::extension_for(state), state.recents().recent_apps.entries(),
        [&state](std::function<void()> task) { state.queue_ui(std::move(task)); });
    std::string typed;
    ::ui::control_host& host = popup.host();
    popup.show_controls({::ui::make_title(host, open_with_icon, open_with_title),
                         std::make_shared<::ui::search_control>(host, typed, source),
                         std::make_shared<::ui::OkCancel>(host, "&OK")},
                        open_with_width);
    if (popup.run_modal() != ::ui::id_ok)
        return;
    const std::string name = source->selected_name();
    if (const auto found = source->handlers().find(name); found != source->handlers().end()) {
        std::vector<std::string> files;
        for (const auto& file : selected->files)
            files.push_back(file->path().str());
        (void)programs.launch(found->second.id, files);  // a program that fails to start is not reported
    }
    if (!name.empty())
        state.recents().recent_apps.add(name);
}

}  // namespace

std::shared_ptr<command_i> make_open_with_command()
{
    return std::make_shared<open_with_command>();
}

}  // namespace te
