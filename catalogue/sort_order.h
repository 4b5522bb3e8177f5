// catalogue/sort_order.h: the ten sort orders of the item grid. The view's
// order decides both how the shown items are grouped (item_grouping.h) and
// how the items inside each group follow each other. Every order but the
// shuffle falls back to the standard order when its own key is equal, and
// the standard order is total (it ends with the bytes of the names), so a
// sort gives the same result every time. Pure functions; the caller owns
// the items while sorting.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace te {

class file_item;
class folder_item;

enum class sort_order : std::int32_t {
    standard = 0,       // "Default"
    shuffle = 1,        // by sort_random, drawn anew by the shuffle command
    size = 2,           // largest first
    type = 3,           // by extension
    location = 4,       // standard order inside country, state and city groups
    rating = 5,         // standard order inside rating groups
    date_created = 6,   // newest first: Created, else the file's creation time
    date_modified = 7,  // newest first: the file's last-write time
    camera = 8,         // by camera model
    pixels = 9,         // most megapixels first
};

// The label of the menu entry that selects `order` ("Default", "Shuffle",
// "by Size", ...); "" for a value outside 0-9.
const char* sort_order_label(sort_order order);

// The standard order: negative, zero or positive. Folders without regard to
// case, then names as people count them ("img9" before "img10", a leading
// "The " skipped), a missing name last, bytes as the last tie-break. Zero
// only for the same folder and name.
int compare_items(const file_item& a, const file_item& b);

// True when `a` goes before `b` in `order`; a strict weak order.
bool goes_before(sort_order order, const file_item& a, const file_item& b);

// Sorts a group's files by `order`, then reverses them when `reverse`.
void sort_group_items(sort_order order, std::vector<std::shared_ptr<file_item>>& files, bool reverse);

// Sorts folders: by the total bytes of their summaries, smallest first, for
// the size order; else by name as people count them, a missing name last.
void sort_folders(sort_order order, std::vector<std::shared_ptr<folder_item>>& folders);

}  // namespace te
