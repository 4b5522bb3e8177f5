// catalogue/item_break.h: one group of the item grid ("break"): its items in
// display order, their summary, its display mode (thumbnails or detail
// rows) and the elements of its header (titles that search or select when
// clicked, the toggle of the display mode). Groups are made by
// te::build_groups on the user-interface thread, only through
// std::make_shared; items point back to their group weakly.
#pragma once

#include "catalogue/item_summary.h"
#include "catalogue/header_elements.h"
#include "foundation/no_copy.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace prop {
class set;
struct key;
}

namespace render {
class texture;
}

namespace te {

class browse_actions_i;
class drawable_item;
class section_display_modes;
struct group_key;
struct search_t;

// Display modes of a group.
inline constexpr std::int32_t display_thumbnails = 0;  // stored as "icons"
inline constexpr std::int32_t display_details = 1;     // stored as "detail"

class item_break final : public std::enable_shared_from_this<item_break>, public no_copy {
public:
    // An empty group whose header actions work on `view` and whose display
    // mode is remembered in `modes` (neither owned; both outlive the group).
    item_break(browse_actions_i& view, section_display_modes& modes);
    ~item_break() override;

    browse_actions_i* view;
    section_display_modes* modes;
    std::int32_t icon = 0;  // see update_icon
    std::vector<std::shared_ptr<drawable_item>> items;
    std::int32_t display_mode = display_thumbnails;
    std::string key_text;   // names the remembered display mode
    bool music_album = false;  // an album of all or mostly audio items
    bool other_group = false;  // the group of files of no known kind
    item_summary summary;
    header_elements elements;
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

    // Appends a title text (also to `titles` when `font_kind` is 1). A
    // search with a folder, related item or term makes it clickable
    // (navigates there) with a tooltip naming the search.
    void add_title(std::string text, const search_t& search, std::int32_t font_kind, std::uint32_t flags);

    // Appends a title (also to `titles`) whose click selects the group's
    // items.
    void add_select_title(std::string text, std::int32_t font_kind, std::uint32_t flags);

    // Appends the title of `k`'s value in `properties` (the approximate
    // display text) that searches for that value; nothing when it is
    // absent.
    void add_property_title(const prop::key* k, const prop::set& properties);

    // Appends the titles of a keyed group from its key and its first item.
    // `day_titles`: date groups are titled by their day text.
    void add_key_titles(const group_key& key, bool day_titles);

    // Appends the icon that flips the display mode, remembers the new mode
    // for the key text and asks the view for a new layout.
    void add_toggle_icon();
};

}  // namespace te
