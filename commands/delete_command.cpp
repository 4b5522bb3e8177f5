/*
 * Moves the selection to the Trash in a fixed order: check that it may be changed, ask, find the
 * item to select next, move the paths, then select. The command itself handles the dialogs and the
 * selection, while move_paths_to_trash does the file work through the volumes and file system
 * passed to it and returns the reasons for failures as text.
 */
#include "commands/delete_command.h"

#include "catalogue/item_set.h"
#include "catalogue/selection_traits.h"
#include "commands/command.h"
#include "commands/main_window.h"
#include "render/icon_numbers.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/images.h"
#include "ui/message_popup.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr char delete_title[] = "Delete";
constexpr int delete_dialog_width = 360;

class delete_command final : public command_i {
public:
    explicit delete_command(const platform::trash_volumes_i& volumes) : m_volumes(volumes) {}

    void invoke(view_state& state) override;

    // Something is selected and every selected item may be changed.
    bool enabled(const view_state& state) const override
    {
        const selection_traits& traits = state.selection().traits();
        return !traits.empty() && traits.cloud == 0 && traits.read_only == 0;
    }

private:
    // Asks before deleting; true when the user confirmed.
    static bool confirmed(::ui::messge_popup& popup, const item_set& selected);

    const platform::trash_volumes_i& m_volumes;
};

bool delete_command::confirmed(::ui::messge_popup& popup, const item_set& selected)
{
    ::ui::control_host& host = popup.host();
    popup.show_controls({::ui::make_title(host, icon::program, delete_title),
                         ::ui::make_images(host, selected, delete_question(selected)),
                         std::make_shared<::ui::OkCancel>(host, "&Delete")},
                        delete_dialog_width);
    // Any answer other than OK counts as a refusal.
    return popup.run_modal() == ::ui::id_ok;
}

void delete_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    // A copy, so the question, the check and the move all work on the same set.
    const item_set selected = state.selection().selected();
    // enabled looks only at counts; this check also yields the reason shown to the user.
    if (const platform::result<void> allowed = selected.can_modify(/*folders_allowed=*/true); !allowed) {
        popup.show_message(icon::program, delete_title, allowed.text());
        return;
    }
    // With the option off, the dialog is not even built.
    if (state.options().confirm && !confirmed(popup, selected))
        return;

    // Taken only once the deletion is settled, and held until invoke returns, past the move and
    // the new selection.
    const media_release_guard guard(state.context());
    // Must be found before the move, while the selected items are still there to search from.
    const std::shared_ptr<drawable_item> next = state.selection().next_unselected_item();
    const std::vector<std::string> failures = move_paths_to_trash(selected.file_paths_with_sidecars(), m_volumes);
    // A single failure leaves the selection as it was, although other paths may already be in the
    // Trash. Each reason gets a line of its own.
    if (!failures.empty()) {
        std::string message = "Failed to Delete Selected File.";
        for (const std::string& failure : failures)
            message += "\n" + failure;
        popup.show_message(icon::program, delete_title, message);
        return;
    }
    // Without an unselected item to go to, the selection is not touched.
    if (next)
        state.selection().select(next, /*toggle=*/false, /*extend=*/false);
}

}  // namespace

std::string delete_question(const item_set& selected)
{
    std::string text = selected.summary(/*include_folder_contents=*/true).to_string() + " will be moved to the Trash.";
    if (!selected.folders.empty())
        text += " Including items in sub folders.";
    return text;
}

std::vector<std::string> move_paths_to_trash(const std::vector<std::string>& paths,
                                             const platform::trash_volumes_i& volumes, platform::write_fs_i& fs)
{
    std::vector<std::string> failures;
    for (const std::string& path : paths) {
        // Empty paths are passed over and not counted as failures.
        if (path.empty())
            continue;
        // A failure does not stop the loop, so later paths are still tried. With three paths of
        // which the second fails, two are moved and one reason is returned.
        if (auto trashed = platform::move_to_trash(path, volumes, fs); !trashed)
            failures.push_back(trashed.text());
    }
    return failures;
}

std::shared_ptr<command_i> make_delete_command(const platform::trash_volumes_i& volumes)
{
    return std::make_shared<delete_command>(volumes);
}

}  // namespace te
