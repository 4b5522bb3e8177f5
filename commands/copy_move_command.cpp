/*
 * Runs "copy" and "move" through one command whose flag picks the verb, icon and title and ends up
 * in the job. On the user-interface thread, invoke checks the selection, takes a folder from the
 * dialog, has destination_folder turn the text into a path and packs everything into a
 * copy_move_job. run_into_folder then gets a callback that hands the job to copy_move_items, which
 * works from its arguments alone and needs no view state.
 */
#include "commands/copy_move_command.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "commands/state_folder_places.h"
#include "foundation/status.h"
#include "platform/file_transfer.h"
#include "platform/path_parts.h"
#include "platform/user_folders.h"
#include "render/icon_numbers.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/message_popup.h"
#include "ui/search_control.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr int copy_move_dialog_width = 600;

class copy_move_command final : public command_i {
public:
    explicit copy_move_command(bool move) : m_move(move) {}

    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_files_or_folders(state); }

private:
    const bool m_move;
};

// Folders come first, one path each; every file becomes an item of its own, so a run can report
// and rename it separately.
std::vector<placed_item> items_of(const item_set& selected)
{
    std::vector<placed_item> out;
    for (const auto& folder : selected.folders)
        out.push_back({folder->name.c_str(), {folder->folder.str()}});
    for (const auto& file : selected.files) {
        // A set holding just this file makes file_paths_with_sidecars return its paths alone;
        // asked of the entire selection, it would give one flat list with no border between items.
        item_set one;
        one.files.push_back(file);
        out.push_back({file->name.c_str(), one.file_paths_with_sidecars()});
    }
    return out;
}

void copy_move_command::invoke(view_state& state)
{
    const std::string title = m_move ? "Move to" : "Copy to";
    const char* verb = m_move ? "move" : "copy";
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, title, [verb](const item_set& items) {
        return items.can_process(verb, accept_all, /*folders_allowed=*/true);
    });
    if (!selected)
        return;
    settings& options = state.options();
    // The dialog's controls fill typed and show_results, so both are read only after run_modal has
    // returned.
    std::string typed;
    bool show_results = options.show_results;
    std::vector<std::string> recent;
    for (const folder_path& folder : state.recents().recent_folders.entries())
        recent.push_back(folder.str());
    state_folder_places places(state);
    ::ui::control_host& host = popup.host();
    popup.show_controls({::ui::make_title(host, m_move ? icon::move_to_folder : icon::copy_to_folder, title),
                         std::make_shared<::ui::search_control>(
                             host, typed, ::ui::make_folder_auto_complete(places, std::move(recent))),
                         ::ui::make_open_afterwards(host, show_results), std::make_shared<::ui::OkCancel>(host, "&OK")},
                        copy_move_dialog_width);
    const int answer = popup.run_modal();
    // Stored before the answer is looked at: the choice is kept even when the dialog is cancelled.
    options.show_results = show_results;
    if (answer != ::ui::id_ok)
        return;

    const auto folder = destination_folder(typed, platform::home_folder());
    if (!folder) {
        popup.show_message(icon::program, title, "'" + typed + "' is not a valid folder.");
        return;
    }
    // The folder must exist before it joins the recent folders, so one that could not be made is
    // never remembered.
    if (!folder->ensure_exists()) {
        popup.show_message(icon::program, title, "Failed to create folder: " + folder->str());
        return;
    }
    // Named so that it lives until invoke returns and spans the run_into_folder call; an unnamed
    // temporary would end with this statement.
    const media_release_guard guard(state.context());
    state.recents().recent_folders.add(*folder);
    const copy_move_job job{items_of(*selected), *folder, m_move};
    // The callback owns a copy of the job, so it does not lean on invoke's locals. The one
    // item_results object serves as both the results and the status argument.
    run_into_folder(state, popup, m_move ? icon::move_to_folder : icon::copy_to_folder, title, item_count(*selected), folder->str(),
                    show_results, [job](item_results& results) { return copy_move_items(job, results, results); });
}

}  // namespace

std::optional<folder_path> destination_folder(const std::string& typed, const std::string& home)
{
    std::string text = typed;
    // With home "/home/user", "~/Pictures" loses its first character and becomes
    // "/home/user/Pictures". "~other/x" is not expanded and fails the test for a leading slash
    // below.
    if (text == "~" || text.starts_with("~/"))
        text = home + text.substr(1);
    // The test for empty text must come first, as it guards the look at the first character. A
    // relative name such as "Pictures" ends here.
    if (text.empty() || text[0] != '/')
        return std::nullopt;
    folder_path folder(text);
    if (folder.is_empty())
        return std::nullopt;
    return folder;
}

std::optional<file_path> copy_move_items(const copy_move_job& job, results_i& results, status_i& status,
                                         platform::write_fs_i& fs)
{
    std::optional<file_path> first;
    std::string renamed;
    const std::string destination = job.destination.str();
    for (const placed_item& item : job.items) {
        // Cancelling takes effect between items: one already started is finished, and those placed
        // earlier stay where they are.
        if (status.is_cancelled())
            break;
        results.start_item(item.name);
        const platform::transfer_report done = platform::transfer_into(item.paths, destination, job.move, fs);
        // One failed path, such as a sidecar, marks the item as failed. The item is then left out
        // of the rename list and cannot become the returned path, but the loop goes on with the
        // next.
        if (!done.failures.empty()) {
            std::string reasons;
            for (const auto& failure : done.failures)
                reasons += (reasons.empty() ? "" : " ") + failure.reason;
            results.record(item.name + ": " + reasons, item_outcome::failed);
            continue;
        }
        results.record(item.name, item_outcome::processed);
        // An item without failures may still have placed nothing; it counts as processed, but
        // front() below needs at least one path.
        if (done.placed.empty())
            continue;
        // The first placed path stands for the item, since a file is listed ahead of its sidecars.
        const std::string placed_name(platform::name_of(done.placed.front()));
        if (placed_name != item.name)
            renamed += (renamed.empty() ? "" : "\r\n") + item.name + (job.move ? " was moved as " : " was copied as ")
                       + placed_name + ".";
        if (!first)
            first = file_path(done.placed.front());
    }
    // Also reached after a cancel, so the renames made up to then are still listed; the text is
    // empty when every name was kept.
    status.complete_with_message(renamed);
    return first;
}

std::shared_ptr<command_i> make_copy_move_command(bool move)
{
    return std::make_shared<copy_move_command>(move);
}

}  // namespace te
