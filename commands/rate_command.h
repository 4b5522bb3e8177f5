// commands/rate_command.h: "Rate 1 Star" .. "Rate 5 Stars" and "Remove
// Rating" (keys 1-5 and 0): writes the rating into every selected file
// (commands/item_actions.h modify_items) and shows it at once on the files
// written. User-interface thread, but for rating_edits (pure).
#pragma once

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"

#include <memory>
#include <vector>

namespace te {

class command_i;
class item_set;

// Sets the rating of the selected files to `stars` (0 removes it).
std::shared_ptr<command_i> make_rate_items_command(int stars);

// The edits that set the rating to `stars` (1..5), or remove it for 0 (a
// rating of 0 is an empty value, which the writers would skip).
prop::metadata_edits rating_edits(int stars);

// Gives the files of `selected` that are in `written` the rating `stars`
// (0: none) at once, so the grid and the panel show the new rating before
// the folder's refresh reads it back from the files. User-interface thread.
void show_written_rating(const item_set& selected, const std::vector<file_path>& written, int stars);

}  // namespace te
