// commands/open_in_file_browser_command.cpp: "Open in file browser"
// (Alt+O): the file manager shows the focus item's file selected. Offered
// for exactly one selected local file.
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/desktop_services.h"
#include "commands/main_window.h"
#include "commands/shell_handoff_commands.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

namespace te {
namespace {

constexpr char file_browser_title[] = "Open in file browser";
constexpr int file_browser_icon = 35;

class open_in_file_browser_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override;
};

bool open_in_file_browser_command::enabled(const view_state& state) const
{
    // Folders and files are counted together, so a file plus a folder makes 2 and the command is
    // greyed. A lone folder passes this count and is left to the can_process call below, which
    // does not allow folders.
    const item_set& selected = state.selection().selected();
    if (selected.folders.size() + selected.files.size() != 1)
        return false;
    return selected.can_process("", accept_all, /*folders_allowed=*/false).ok();
}

void open_in_file_browser_command::invoke(view_state& state)
{
    // Asked again here because the answer's text is needed for the popup; enabled passes an empty
    // verb and looks only at ok().
    const platform::result<void> allowed =
        state.selection().selected().can_process("open", accept_all, /*folders_allowed=*/false);
    if (!allowed) {
        ::ui::messge_popup popup(state.context(), main_window());
        popup.show_message(file_browser_icon, file_browser_title, allowed.text());
        return;
    }
    // Without a focus item this set stays empty, and the test below ends the command without a
    // message.
    item_set focus;
    if (const auto& item = state.selection().focus())
        item->add_to(focus);
    // The emptiness test has to come first, since front() of an empty list is undefined. An item
    // of an online listing also ends here.
    if (focus.files.empty() || focus.files.front()->origin == origin_cloud_listing)
        return;
    (void)desktop_services(state.context()).show_item(focus.files.front()->path().str());  // a file manager's failure is not told
}

}  // namespace

std::shared_ptr<command_i> make_open_in_file_browser_command()
{
    return std::make_shared<open_in_file_browser_command>();
}

}  // namespace te
