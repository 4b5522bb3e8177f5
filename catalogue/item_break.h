// catalogue/item_break.h: one group of the item grid ("break"): its items in
// display order, their summary, its display mode (thumbnails or detail
// rows) and the elements of its header (titles that search or select when
// clicked, the toggle of the display mode). Groups are made by
// te::build_groups on the user-interface thread, only through
// std::make_shared; items point back to their group weakly.
#pragma once

#include "catalogue/item_summary.h"
#include "catalogue/ui_elements.h"
#include "foundation/no_copy.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {
class texture;
}

namespace te {

class browse_actions_i;
class drawable_item;

// Display modes of a group.
inline constexpr std::int32_t display_thumbnails = 0;  // stored as "icons"
inline constexpr std::int32_t display_details = 1;     // stored as "detail"

class item_break final : public std::enable_shared_from_this<item_break>, public no_copy {
public:
    // An empty group whose header actions work on `view` (not owned; it
    // outlives the group).
    explicit item_break(browse_actions_i& view);
    ~item_break() override;

    browse_actions_i* view;
    std::int32_t icon = 0;  // see update_icon
    std::vector<std::shared_ptr<drawable_item>> items;
    std::int32_t display_mode = display_thumbnails;
    std::string key_text;   // names the remembered display mode
    bool music_album = false;  // an album of all or mostly audio items
    bool other_group = false;  // the group of files of no known kind
    item_summary summary;
    ui_elements elements;
    // 1 when the view must lay the group out again (after construction and
    // after te::file_item::touch_group, which may run on any thread).
    std::atomic<std::int32_t> needs_layout{1};
    std::array<std::shared_ptr<render::texture>, 2> textures;
    std::vector<std::string> titles;  // the title texts of the header, in order

    // Sets `summary` from the items and `icon` from it: 21 when it counts
    // folders; else 16 without photos, videos and audio; else 44, 1 or 74
    // by the largest of the photo, audio and video counts (ties to photos,
    // then audio).
    void summarise();
};

}  // namespace te
