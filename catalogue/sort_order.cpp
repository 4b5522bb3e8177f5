/*
 * Decides which of two files or folders comes first and sorts a group's lists by that. goes_before
 * picks the key of the chosen order; except for shuffle, equal keys fall back to compare_items,
 * which compares folders and then names.
 */
#include "catalogue/sort_order.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "foundation/path_traits.h"
#include "foundation/text.h"

#include <algorithm>
#include <cstring>

namespace te {

namespace {

// Names in display order, a missing one last; 0 only for the same name.
int compare_names(str::cached a, str::cached b)
{
    if (a == b)
        return 0;
    // Two empty names must have been caught as equal above: here they would give 1 both ways
    // round, which breaks the strict ordering std::sort needs.
    if (a.empty() || b.empty())
        return a.empty() ? 1 : -1;
    return platform::path_traits::compare_names(a, b);
}

const char* extension_of(const file_item& item)
{
    const std::size_t dot = find_extension(item.name.c_str());
    // Without an extension the text is empty, which sorts before any extension. Otherwise the
    // pointer leads into the item's own name.
    return dot == std::string_view::npos ? "" : item.name.c_str() + dot;
}

date_t created_of(const file_item& item)
{
    return item.properties.get_date(prop::created, date_t(item.created));
}

// Camera models in a fixed order (groups share one text, so any total
// order does): without regard to case, then by bytes.
int compare_cameras(const file_item& a, const file_item& b)
{
    const char* ca = a.properties.get_text(prop::camera, "Unknown");
    const char* cb = b.properties.get_text(prop::camera, "Unknown");
    if (ca == cb)
        return 0;
    if (const int folded = str::icmp(ca, cb); folded != 0)
        return folded;
    // Models that differ only in case still need an order, or their files would mix by folder:
    // "ABC" goes before "Abc", since 'B' is the smaller byte.
    return std::strcmp(ca, cb);
}

// a before b when its key is greater (newest, largest first); equal keys by
// the standard order.
template <class T>
bool greater_first(T key_a, T key_b, const file_item& a, const file_item& b)
{
    if (key_a != key_b)
        return key_a > key_b;
    return compare_items(a, b) < 0;
}

}  // namespace

const char* sort_order_label(sort_order order)
{
    static const char* const labels[] = {"Default",     "Shuffle",         "by Size",
                                         "by Type",     "by Location",     "by Rating",
                                         "by Date Created", "by Date Modified", "by Camera",
                                         "by Pixels"};
    const auto index = static_cast<std::size_t>(order);
    // The order's value is the index, so the labels must follow the enumerators. A negative value
    // turns into a huge index and gets the empty label too.
    return index < std::size(labels) ? labels[index] : "";
}

int compare_items(const file_item& a, const file_item& b)
{
    if (!(a.folder == b.folder)) {
        const int folders = platform::path_traits::compare_folders(a.folder.c_str(), b.folder.c_str());
        // Folders that are not equal but compare as 0 are left to the names.
        if (folders != 0)
            return folders;
    }
    return compare_names(a.name, b.name);
}

bool goes_before(sort_order order, const file_item& a, const file_item& b)
{
    switch (order) {
    case sort_order::shuffle:
        // Compares numbers the items already hold; drawing new ones during a sort would make the
        // comparisons contradict each other.
        return a.sort_random < b.sort_random;
    case sort_order::size:
        return greater_first(a.size, b.size, a, b);
    case sort_order::type: {
        const int extensions = str::icmp(extension_of(a), extension_of(b));
        return extensions != 0 ? extensions < 0 : compare_items(a, b) < 0;
    }
    case sort_order::date_created:
        return greater_first(created_of(a), created_of(b), a, b);
    case sort_order::date_modified:
        return greater_first(a.modified, b.modified, a, b);
    case sort_order::camera: {
        const int cameras = compare_cameras(a, b);
        return cameras != 0 ? cameras < 0 : compare_items(a, b) < 0;
    }
    case sort_order::pixels:
        return greater_first(a.properties.get_real(prop::megapixels, 0.0f),
                             b.properties.get_real(prop::megapixels, 0.0f), a, b);
    // These have no key of their own here, so files go by folder and name.
    case sort_order::standard:
    case sort_order::location:
    case sort_order::rating:
        break;
    }
    return compare_items(a, b) < 0;
}

void sort_group_items(sort_order order, std::vector<std::shared_ptr<file_item>>& files, bool reverse)
{
    std::sort(files.begin(), files.end(),
              [order](const auto& a, const auto& b) { return goes_before(order, *a, *b); });
    // Reversing after the sort turns ties round as well: equal sizes named a, b come out b, a.
    // Negating the comparison instead would call equal items before each other.
    if (reverse)
        std::reverse(files.begin(), files.end());
}

void sort_folders(sort_order order, std::vector<std::shared_ptr<folder_item>>& folders)
{
    std::sort(folders.begin(), folders.end(), [order](const auto& a, const auto& b) {
        // Only the size order has its own key for folders; equal totals and every other order go
        // by name.
        if (order == sort_order::size && a->summary.total_bytes != b->summary.total_bytes)
            return a->summary.total_bytes < b->summary.total_bytes;
        return compare_names(a->name, b->name) < 0;
    });
}

}  // namespace te
