// shell/location_steps.h: where the "next" and "previous" commands lead
// from what is shown, and the text that names it (their tooltip):
//  - in the media view: the next or previous media item of the list;
//  - a search without folders: with a date, the next or previous period;
//    with nothing at all, the switch between the items and the about page;
//  - a search of folders: the next or previous sibling of its first
//    folder (sub-folders of the same parent in case-insensitive order);
//    past either end, the parent.
// User-interface thread (the sibling lists its parent on the disk).
#pragma once

#include "foundation/folder_path.h"

#include <string>

namespace te {

class view_state;

// The sub-folder of `folder`'s parent that follows it (`next`) or comes
// before it, the parent's sub-folders sorted by str::icmp (bytes breaking
// ties). The parent itself past the last (next) or before the first
// (previous), and for next of a folder that is not among them; previous of
// such a folder gives the last sub-folder. Hidden sub-folders count only
// with `show_hidden`.
folder_path sibling_folder(folder_path folder, bool next, bool show_hidden);

// Goes to where the next (`next`) or previous command leads (see above);
// nothing when it leads nowhere or the first folder no longer exists.
// Siblings are listed with hidden folders when `show_hidden`.
void next_previous(view_state& state, bool next, bool show_hidden);

// The text of where next_previous would go: the item's name, the stepped
// search's text, "About" or "Items", the sibling folder's text; empty when
// it leads nowhere.
std::string location_text(const view_state& state, bool next, bool show_hidden);

}  // namespace te
