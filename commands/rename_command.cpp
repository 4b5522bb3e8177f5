/*
 * Asks for new names in a modal dialog and applies them to the selection. A single item is renamed
 * directly on the calling thread. Several go through run_over_items, where the worker renames
 * detached copies and queues one step per success that carries the new name back to the item on
 * display. Shown items and copies are two parallel vectors joined only by index, so their order
 * must stay the same from detached_copy through rename_items to take_new_name.
 */
#include "commands/rename_command.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/rename_template.h"
#include "commands/results_popup.h"
#include "render/icon_numbers.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/text_entries.h"
#include "ui/title.h"

namespace te {
namespace {

constexpr char rename_title[] = "Rename";
constexpr int several_width = 450;
constexpr int one_width = 360;
constexpr char template_help[] =
    "Specify a template to use for renaming files.\n - Use #'s to specify position of the numeric sequence.\n - Use "
    "? to insert original filename character in pattern.\n - Example 'My photo ###'";

class rename_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_files_or_folders(state); }

private:
    static void rename_one(view_state& state, ::ui::messge_popup& popup, const item_set& selected);
    static void rename_several(view_state& state, ::ui::messge_popup& popup, const item_set& selected);
};

void rename_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const item_set selected = state.selection().selected();
    // Tested before any dialog opens: a refused selection costs the user one message, and the
    // return also skips display_changed below.
    if (const platform::result<void> allowed = selected.can_modify(/*folders_allowed=*/true); !allowed) {
        popup.show_message(icon::program, rename_title, allowed.text());
        return;
    }
    if (item_count(selected) > 1)
        rename_several(state, popup, selected);
    else
        rename_one(state, popup, selected);
    // Reached after Cancel and after a failure too, since neither helper reports back, and a run
    // that stopped halfway has already renamed some items.
    state.shell().display_changed(/*shown_item_changed=*/true, /*elements_changed=*/true);
}

// `selected` must hold at least one item, because front() is taken without a test.
void rename_command::rename_one(view_state& state, ::ui::messge_popup& popup, const item_set& selected)
{
    const std::shared_ptr<drawable_item> item = selected.all_items().front();
    // The edit field is given this variable and the rename reads it after the dialog, so it has to
    // live in this frame.
    std::string new_name = item->base_name();
    ::ui::control_host& host = popup.host();
    popup.show_controls({::ui::make_title(host, icon::star_outline, rename_title),
                         std::make_shared<::ui::Images>(host, item->thumbnail,
                                                        std::string(item->name.c_str()) + " will be renamed."),
                         ::ui::make_label(host, "New name:"), ::ui::make_edit(host, new_name),
                         std::make_shared<::ui::OkCancel>(host, "&OK")},
                        one_width);
    if (popup.run_modal() != ::ui::id_ok)
        return;
    // Made only after OK and held until the function returns, so the rename happens while it is in
    // force.
    const media_release_guard guard(state.context());
    if (const platform::result<void> renamed = item->rename(new_name); !renamed)
        popup.show_message(icon::desktop, rename_title, "Failed to rename.\n" + renamed.text());
}

void rename_command::rename_several(view_state& state, ::ui::messge_popup& popup, const item_set& selected)
{
    settings& options = state.options();
    // A copy of the texts: the fields edit locals, and change_texts below is the one place that
    // writes them back.
    const settings::texts before = options.texts_snapshot();
    std::string template_text = before.rename_template;
    std::string start_text = before.rename_start;
    ::ui::control_host& host = popup.host();
    popup.show_controls(
        {::ui::make_title(host, icon::star_outline, rename_title),
         ::ui::make_images(host, selected, selection_text(selected, "%s will be renamed in an incrementing sequence.")),
         std::make_shared<::ui::Help>(host, template_help), ::ui::make_edit(host, "Template:", template_text),
         ::ui::make_edit(host, "Start at:", start_text), std::make_shared<::ui::OkCancel>(host, "&OK")},
        several_width);
    const int answer = popup.run_modal();
    // Stored before the answer is looked at, so a template typed and then cancelled is offered
    // again next time. Only these two texts are assigned; the others keep their values.
    options.change_texts([&](settings::texts& t) {
        t.rename_template = template_text;
        t.rename_start = start_text;
    });
    if (answer != ::ui::id_ok)
        return;

    // run_over_items returns only after the work has returned, so this guard covers the worker's
    // whole run.
    const media_release_guard guard(state.context());
    std::vector<std::shared_ptr<drawable_item>> shown = selected.all_items();
    std::vector<std::shared_ptr<drawable_item>> copies;
    // Copied here, before the worker is started, so that the worker need not read the shown items.
    // copies[i] belongs to shown[i].
    for (const auto& item : shown)
        copies.push_back(detached_copy(*item));
    async_strategy& async = state.async();
    // The work runs on another thread, so vectors and strings are captured by value. `async` may
    // be captured by reference because it names the object state.async() returns, not a local.
    run_over_items(state, popup, icon::star_outline, rename_title, item_count(selected),
                   [&async, shown, copies, template_text, start_text](item_results& results) {
                       // `results` is passed twice because the one object serves both as the
                       // report of items and as the run's status.
                       rename_items(copies, template_text, start_text, results, results, [&](std::size_t index) {
                           // The queued step takes its own shared pointers, so it needs neither
                           // `index` nor the vectors when it runs. It may read the copy while the
                           // worker goes on, as rename_items does not touch an item again after
                           // its callback.
                           async.queue_ui([shown = shown[index], renamed = copies[index]] {
                               take_new_name(*shown, *renamed);
                           });
                       });
                   });
}

}  // namespace

std::shared_ptr<drawable_item> detached_copy(const drawable_item& item)
{
    if (const auto* folder = dynamic_cast<const folder_item*>(&item)) {
        listed_folder listed;
        listed.folder = folder->folder;
        auto copy = std::make_shared<folder_item>(listed);
        copy->read_only = folder->read_only;
        return copy;
    }
    // Whatever is not a folder must be a file: a cast by reference throws std::bad_cast for
    // anything else.
    const auto& file = dynamic_cast<const file_item&>(item);
    listed_file listed;
    listed.path = file.path();
    listed.size = file.size;
    auto copy = std::make_shared<file_item>(listed);
    // The copy is built from path and size alone, so these are set by hand. read_only matters to
    // the run: rename_template::rename_item tests it on the copy, not on the shown item.
    copy->origin = file.origin;
    copy->read_only = file.read_only;
    copy->properties = file.properties;
    return copy;
}

// Both arguments must be of the same kind, since the casts of `renamed` are by reference and throw
// std::bad_cast on a mismatch.
void take_new_name(drawable_item& shown, const drawable_item& renamed)
{
    shown.name = renamed.name;
    if (auto* folder = dynamic_cast<folder_item*>(&shown)) {
        folder->folder = dynamic_cast<const folder_item&>(renamed).folder;
    } else {
        auto& file = dynamic_cast<file_item&>(shown);
        file.set_properties(dynamic_cast<const file_item&>(renamed).properties);
    }
    // Comes last, when the name and the folder or properties are already in place.
    shown.touch_group();
}

void rename_items(const std::vector<std::shared_ptr<drawable_item>>& items, const std::string& template_text,
                  const std::string& start_text, results_i& results, status_i& status,
                  const std::function<void(std::size_t)>& renamed, platform::write_fs_i& fs)
{
    // One object for the whole run, as it holds the running number: "a##" started at "10" names
    // the items a10, a11, a12.
    rename_template names(template_text, parse_start_number(start_text));
    for (std::size_t index = 0; index < items.size(); ++index) {
        // Cancel is looked at between items, so a rename already begun is finished and reported.
        if (status.is_cancelled())
            break;
        if (!names.rename_item(*items[index], results, fs))
            break;  // the cause is recorded in `results`
        renamed(index);
    }
    // Cancel, failure and an empty list all arrive here. The completion is what run_over_items
    // waits for, so an early return in the loop would leave it waiting. Items renamed before a
    // stop keep their new names.
    status.complete_with_message("");
}

std::shared_ptr<command_i> make_rename_command()
{
    return std::make_shared<rename_command>();
}

}  // namespace te
