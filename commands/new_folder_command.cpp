// commands/new_folder_command.cpp: "New Folder" (Ctrl+N): makes "New
// Folder" in the shown folder, or the first free "New Folder N" (N 1 to
// 99), and shows it selected once the folder is listed again.
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/main_window.h"
#include "commands/shell_handoff_commands.h"
#include "platform/file_system.h"
#include "shell/message_table.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

#include <string>

namespace te {
namespace {

constexpr char new_folder_name[] = "New Folder";
constexpr int new_folder_icon = 21;
constexpr int last_number = 99;

class new_folder_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_folder_view(state); }
};

void new_folder_command::invoke(view_state& state)
{
    std::string last_tried;
    // On failure last_tried holds the full path of the last attempt, which the message below
    // shows.
    const std::optional<std::string> made = create_new_folder(state.navigation().current_folder().str(), last_tried);
    if (made) {
        state.navigation().reopen_focusing(*made);
        return;
    }
    std::string text = message_table::text(6);
    // Message 6 must contain "%s": without it find gives npos and replace throws.
    text.replace(text.find("%s"), 2, last_tried);
    {
        ::ui::messge_popup popup(state.context(), main_window());
        popup.show_message(new_folder_icon, new_folder_name, text);
    }
    // The folder is listed again after a failure too, once the pop-up is gone.
    state.navigation().reopen();
}

}  // namespace

// Returns the bare name, not the path. Creating is itself the test for a free name, and a failure
// of any kind moves on to the next number, so at most 100 names are tried, ending with "New Folder
// 99".
std::optional<std::string> create_new_folder(const std::string& folder, std::string& last_tried)
{
    // The root already ends in a slash; adding another would give "//New Folder".
    const std::string base = folder == "/" ? folder : folder + "/";
    for (int number = 0; number <= last_number; ++number) {
        const std::string name =
            number == 0 ? std::string(new_folder_name) : std::string(new_folder_name) + " " + std::to_string(number);
        last_tried = base + name;
        if (platform::create_folder(last_tried))
            return name;
    }
    return std::nullopt;
}

std::shared_ptr<command_i> make_new_folder_command()
{
    return std::make_shared<new_folder_command>();
}

}  // namespace te
