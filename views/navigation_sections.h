// views/navigation_sections.h: what the navigation panel lists, as plain
// data: sections under headings, each entry with its text, icons, the
// search a click opens, and how its count is found. Building the sections
// does no counting (the panel counts on a worker afterwards); it reads the
// index's value counters only to choose the values and years to list.
//
// Sections by kind: 1 "Folders" (the indexed folders, by name), "Drives"
// ("/" and the removable drives, with their used bytes), "Library" (the
// favourite searches), "Todo" (the two flags) and "History" (this year and
// the nine before); 2 "Last 12 months" and "Years" (the last ten always,
// older ones back to 99 years when the index holds items dated in them);
// 3 "Countries", 4 "Artists", 5 "Favorite Tags" and "Other Tags" (the
// values the index holds). Any other kind lists nothing. Names sort
// naturally ("Track 2" before "Track 10") without a leading "The".
// Pure functions over their inputs, any thread.
#pragma once

#include "catalogue/item_summary.h"
#include "catalogue/search.h"
#include "foundation/folder_path.h"
#include "foundation/string_pool.h"
#include "media/geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace te {

enum class navigation_kind : int { none = 0, folders = 1, dates = 2, locations = 3, artists = 4, tags = 5 };

struct navigation_item {
    int icon = -1;          // drawn in the panel (16-pixel strip); -1 none
    int tooltip_icon = -1;  // shown in the tooltip; -1 none
    std::string text;
    std::string heading;                    // the tooltip's first line; no tooltip when empty
    std::vector<const char*> tooltip_lines;  // static texts
    search_t search;                         // what a click opens
    std::optional<search_t> counted;         // counted on a worker (summary_of); none: not counted
    std::function<void()> click;             // replaces opening `search`; may be empty
    item_summary summary;                    // the last counts (empty until then)
    bool current = false;                    // `search` is the current search
    pix::recti bounds;                       // in content pixels, before scrolling
};

struct navigation_section {
    const char* title = "";
    std::vector<std::shared_ptr<navigation_item>> entries;
    pix::recti bounds;  // of the heading
};

// A mounted drive of the "Drives" section.
struct navigation_drive {
    std::string root;   // its mount point ("/" for the root)
    std::string label;  // its volume label; empty: shown by its root
    std::uint64_t used_bytes = 0;
};

struct navigation_inputs {
    std::vector<folder_path> index_folders;  // the folders the indexer includes
    std::vector<navigation_drive> drives;
    std::array<std::string, 8> favourite_titles;
    std::array<std::string, 8> favourite_paths;
    std::string favourite_tags;  // the "FavouriteTags" setting
    int year = 0;                // now (UTC)
    int month = 1;               // now (UTC), 1-12
    // The values counted under a key name ("Year", "Country", ...) with
    // the number of files holding each (item_index_state::value_counts_of).
    std::function<std::unordered_map<str::cached, int>(const char* key_name)> value_counts;
};

// The sections of `kind`.
std::vector<navigation_section> build_navigation_sections(navigation_kind kind, const navigation_inputs& in);

// True when `a` is listed before `b`: natural order (digit runs by value)
// with a leading "The" skipped; an empty text last.
bool navigation_item_less(const navigation_item& a, const navigation_item& b);

// The count shown right of an entry: its item count (1000 as it is, more
// as thousands rounded: 1001 "1k", 1500 "2k"), else its byte total as a
// size, else nothing.
std::string navigation_count_text(const item_summary& summary);

// The icon of an indexed folder by its path: 89 OneDrive, 44 pictures,
// 74 videos, 1 music, 21 any other (case and accents ignored).
int navigation_folder_icon(const std::string& path);

// Marks every entry whose search equals `current` (search_t::compare).
void mark_current(std::vector<navigation_section>& sections, const search_t& current);

}  // namespace te
