// ui/summary_counts.h: the counts of an item summary as name and value
// lines of an element list ("photos" "12 (3.4 mb)"), as tooltips show them.
// User-interface thread only.
#pragma once

namespace te {
struct item_summary;
}

namespace ui {

class ui_elements;

// Appends to `out`, each only when its count is above 0: "folders" with
// the folder count when `folders` is set; then "photo"/"photos",
// "video"/"videos", "audio" and "other", each with "COUNT (SIZE)".
void add_summary_counts(ui_elements& out, const te::item_summary& summary, bool folders);

}  // namespace ui
