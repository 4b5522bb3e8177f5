// commands/burn_command.cpp: "Burn to Disk": the selected files, with
// their sidecars, go to the installed program that burns blank discs (a
// desktop entry for x-content/blank-cd or x-content/blank-dvd). Without
// such a program the command is not offered.
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/desktop_services.h"
#include "commands/main_window.h"
#include "commands/picture_handoff_commands.h"
#include "commands/results_popup.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

namespace te {
namespace {

constexpr char burn_title[] = "Burn to Disk";
constexpr std::uint64_t burn_feature_bit = std::uint64_t{0x200} << 32;

// True when a program for blank discs is installed.
bool burning_program_installed(platform::application_registry_i& programs)
{
    for (const char* type : {"x-content/blank-cd", "x-content/blank-dvd"})
        if (!programs.programs_for(type).empty())
            return true;
    return false;
}

class burn_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override;
};

bool burn_command::enabled(const view_state& state) const
{
    const item_set& selected = state.selection().selected();
    if (selected.folders.empty() && selected.files.empty())
        return false;
    if (!selected.can_process("", accept_all, /*folders_allowed=*/false))
        return false;
    state.options().record_features(burn_feature_bit);
    return burning_program_installed(desktop_services(state.context()).programs());
}

void burn_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, burn_title, [](const item_set& items) {
        return items.can_process("burn", accept_all, /*folders_allowed=*/false);
    });
    if (!selected)
        return;
    const platform::result<void> burnt = selected->burn_to_disc(desktop_services(state.context()).programs());
    if (!burnt)
        popup.show_message(icon::program, burn_title, burnt.text());
}

}  // namespace

std::shared_ptr<command_i> make_burn_command()
{
    return std::make_shared<burn_command>();
}

}  // namespace te
