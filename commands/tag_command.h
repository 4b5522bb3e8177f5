// commands/tag_command.h: "Tag" (T, Ctrl+T): tags added to and removed from
// every selected file in one pass. The dialog holds the text typed last
// ("Tags") and offers three lists of words to click: the favourite tags,
// the tags most used in the index (recent ones first, favourites never)
// and the tags the selected files carry (a click there asks to remove it).
// The tags are written on an async worker, each file reported; the tags
// added are appended to the recent tags. User-interface thread, the
// writing on a worker.
#pragma once

#include "catalogue/item_set.h"
#include "commands/tag_words.h"
#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/xmp_writer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace te {

class command_i;
class item_index_state;
class results_i;
class status_i;

// The word lists the dialog offers; an empty list is not shown.
struct tag_offers {
    std::vector<std::string> favourites;  // in the setting's order
    std::vector<std::string> common;      // common_tags over the index
    std::vector<std::string> removable;   // removable_tags of the selection
};

// The lists for `selected` over `index` (its tag counts read under its own
// lock), with the recent tags `recent` and the favourites text `favourites`.
tag_offers offered_tag_words(const item_index_state& index, const recent_state<std::string>& recent,
                             const std::string& favourites, const item_set& selected);

// The edits that add and remove the tags of `words`: no other value, no
// place.
prop::metadata_edits tag_edits(const tag_words& words);

// Writes tag_edits(words) into each of `files` (write_metadata_edits).
void tag_files(const std::vector<file_path>& files, const tag_words& words,
               const prop::xmp_io::write_options& options, results_i& results, status_i& status);

std::shared_ptr<command_i> make_tag_command();

}  // namespace te
