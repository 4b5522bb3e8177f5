// commands/metadata_run.h: the road of the commands that ask in a dialog
// what to change in the selected files' metadata (tags, the copyright and
// other texts, dates): the check that the selection may be changed, and
// the run behind a results pop-up while the files are held from the
// player. The files are written one by one by write_metadata_edits
// (commands/item_actions.h) or the command's own worker.
#pragma once

#include "catalogue/item_set.h"
#include "metadata/xmp_writer.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {
class messge_popup;
}

namespace te {

class item_results;
class view_state;

// The selection of `state` when its files may be changed (no folders, no
// online-listing items, no read-only files, not empty); otherwise the
// reasons are shown under `title` in `popup` and none is given.
[[nodiscard]] std::optional<item_set> modifiable_selection(const view_state& state, ::ui::messge_popup& popup,
                                             const std::string& title);

// The write options the settings choose.
prop::xmp_io::write_options write_options_of(const view_state& state);

// The road of such a command once it may go ahead: the files are held
// from the player (media_release_guard), `work` runs on an async worker
// over a results pop-up in `popup` for the items of `selected`, and the
// call returns once the run is over and its summary closed.
void run_metadata_edits(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title,
                        const item_set& selected, std::function<void(item_results&)> work);

}  // namespace te
