// catalogue/item_grouping.h: cuts the shown items into the groups of the
// item grid for the view's sort order and the current search:
//  1. the sub-folders;
//  2. the files related to the search's related item, by relation;
//  3. keyed groups (a day, a month, a size step, a place, a camera, a
//     rating, megapixels, an album or a show), in key order;
//  4. the kind groups: photos, videos, audio, and media (shuffle);
//  5. the files of no known kind.
// In the default order, a search with a "within N days" term groups by day
// (N up to 32) or month, newest first, and the whole list of groups is
// reversed; a search of one year groups by month; a single item of an album
// or show joins its kind group. Runs on the user-interface thread.
#pragma once

#include "catalogue/item_break.h"
#include "catalogue/sort_order.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace te {

class browse_actions_i;
class drawable_item;
class item_set;
class section_display_modes;
struct search_t;

// Replaces `out` with the groups of `display` for `search` and `order`.
// Header actions go to `actions`; display modes are kept in `modes`;
// `today` is today's day number (UTC), for the day titles.
void build_groups(const item_set& display, std::vector<std::shared_ptr<item_break>>& out, browse_actions_i& actions,
                  const search_t& search, sort_order order, section_display_modes& modes, std::uint64_t today);

// The largest Year property among the file items, 0 when none has one.
int max_year(const std::vector<std::shared_ptr<drawable_item>>& items);

}  // namespace te
