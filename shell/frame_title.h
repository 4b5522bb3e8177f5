// shell/frame_title.h: the text and icon of the search box while the user
// is not typing there; they serve as the window's title line. By view
// mode: the items view shows the current search (icon 21 with folders,
// else the icon of the key of its first property, presence or date term,
// else 57); the media view and the editor show the shown item's path (its
// listing name for a cloud listing item, "/" with nothing shown) with the
// icon of the first photo (44), video (74) or audio file (1) of the
// selection, else 16; the about, settings and test pages their names.
// Pure function; user-interface thread (it reads items the UI owns).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace te {

class file_item;
struct search_t;

struct frame_title {
    std::string text;
    int icon = 57;
};

// The title for view mode `mode` (te::view_mode), the current `search`,
// the `shown` item (null for none) and the selected `files` in selection
// order.
frame_title title_for(int mode, const search_t& search, const file_item* shown,
                      const std::vector<std::shared_ptr<file_item>>& files);

}  // namespace te
