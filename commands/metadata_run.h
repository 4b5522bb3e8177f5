// commands/metadata_run.h: the run of the commands that write one metadata
// edit into every selected file (rating, tags, copyright and the other
// texts): the check that the selection may be changed, and the worker that
// writes the edit file by file through the metadata writer, reporting each
// file and stopping when cancelled.
#pragma once

#include "catalogue/item_set.h"
#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/xmp_writer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class messge_popup;
}

namespace te {

class item_results;
class results_i;
class status_i;
class view_state;

// The selection of `state` when its files may be changed (no folders, no
// online-listing items, no read-only files, not empty); otherwise the
// reasons are shown under `title` in `popup` and none is given.
std::optional<item_set> modifiable_selection(const view_state& state, ::ui::messge_popup& popup,
                                             const std::string& title);

// The write options the settings choose.
prop::xmp_io::write_options write_options_of(const view_state& state);

// Writes `edits` into each of `files` in order: the file's name started,
// the write's outcome recorded under it (a failure is logged with its
// reason and the run goes on), the loop left once `status` is cancelled;
// then the run completes with an empty message.
void write_to_files(const std::vector<file_path>& files, const prop::metadata_edits& edits,
                    const prop::xmp_io::write_options& options, results_i& results, status_i& status);

// The road of such a command once it may go ahead: the files are held
// from the player (media_release_guard), `work` runs on an async worker
// over a results pop-up in `popup` for the items of `selected`, and the
// call returns once the run is over and its summary closed.
void run_metadata_edits(view_state& state, ::ui::messge_popup& popup, int icon, const std::string& title,
                        const item_set& selected, std::function<void(item_results&)> work);

}  // namespace te
