// commands/rename_command.h: "Rename" (F2): one selected file or folder is
// renamed from a "New name:" field; several are renamed from a template
// with a running number (commands/rename_template.h) on an async worker,
// each reported in the run's pop-up, the run stopping at the first item
// that cannot be renamed. A file keeps its extension and its sidecars
// follow it; a rename never replaces an existing file; new names must be
// valid names (at most 255 bytes, none of \ / : * ? " < > |).
//
// The worker renames detached copies of the items and posts each new name
// and sidecar list to the user-interface thread, which gives them to the
// shown items: a worker never changes an item that may be drawn.
// User-interface thread, the run on an async worker.
#pragma once

#include "platform/write_fs.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace te {

class command_i;
class drawable_item;
class results_i;
class status_i;

// A copy of `item` that can be renamed on a worker without touching `item`:
// the same path, listing facts, read-only flag and sidecar properties.
std::shared_ptr<drawable_item> detached_copy(const drawable_item& item);

// Gives the shown item `shown` the name (and a file its sidecar names, a
// folder its path) that its detached copy `renamed` now has.
void take_new_name(drawable_item& shown, const drawable_item& renamed);

// The worker's run over the detached copies `items`, in order, from
// `template_text` and the start text `start_text`: stops at cancel or at the
// first item not renamed; `renamed(index)` is called after each success;
// then completes the run with an empty message.
void rename_items(const std::vector<std::shared_ptr<drawable_item>>& items, const std::string& template_text,
                  const std::string& start_text, results_i& results, status_i& status,
                  const std::function<void(std::size_t)>& renamed,
                  platform::write_fs_i& fs = platform::system_write_fs());

std::shared_ptr<command_i> make_rename_command();

}  // namespace te
