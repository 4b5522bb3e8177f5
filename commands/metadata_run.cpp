#include "commands/metadata_run.h"

#include "commands/item_results.h"
#include "commands/results_popup.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

namespace te {

std::optional<item_set> modifiable_selection(const view_state& state, ::ui::messge_popup& popup,
                                             const std::string& title)
{
    return checked_selection(state, popup, title, [](const item_set& items) {
        return items.can_modify(/*folders_allowed=*/false);
    });
}

prop::xmp_io::write_options write_options_of(const view_state& state)
{
    prop::xmp_io::write_options options;
    options.overwrite_gps = state.options().overwrite_gps_coordinates;
    return options;
}

void run_metadata_edits(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title,
                        const item_set& selected, std::function<void(item_results&)> work)
{
    // Made on the browsing state: the shown search is reloaded once the
    // files are written, so the new values show at once.
    const media_release_guard files_change(state);
    run_over_items(state, popup, icon, title, item_count(selected), std::move(work));
}

}  // namespace te
