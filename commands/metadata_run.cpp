#include "commands/metadata_run.h"

#include "commands/item_results.h"
#include "commands/results_popup.h"
#include "foundation/error_log.h"
#include "foundation/status.h"
#include "metadata/metadata_update.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

namespace te {

std::optional<item_set> modifiable_selection(const view_state& state, ::ui::messge_popup& popup,
                                             const std::string& title)
{
    return checked_selection(state, popup, title, [](const item_set& items, std::string& reasons) {
        return items.can_modify(reasons, /*folders_allowed=*/false);
    });
}

prop::xmp_io::write_options write_options_of(const view_state& state)
{
    prop::xmp_io::write_options options;
    options.overwrite_gps = state.options().overwrite_gps_coordinates;
    return options;
}

void write_to_files(const std::vector<file_path>& files, const prop::metadata_edits& edits,
                    const prop::xmp_io::write_options& options, results_i& results, status_i& status)
{
    for (const file_path& file : files) {
        const std::string name = file.name().c_str();
        results.start_item(name);
        const auto written = prop::update_metadata(file, edits, options);
        if (!written.ok)
            log_line(file.str() + ": " + written.error);
        results.record_success(name, written.ok);
        if (status.is_cancelled())
            break;
    }
    status.complete_with_message("");
}

void run_metadata_edits(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title,
                        const item_set& selected, std::function<void(item_results&)> work)
{
    const media_release_guard files_change(state.context());
    run_over_items(state, popup, icon, title, item_count(selected), std::move(work));
}

}  // namespace te
