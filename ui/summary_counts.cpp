/*
 * Turns the counts of an item summary into lines of an element list in a fixed order, leaving out
 * kinds that have none. Folders show a bare count, the other kinds a count with their total size.
 */
#include "ui/summary_counts.h"

#include "catalogue/item_summary.h"
#include "metadata/property_format.h"
#include "ui/ui_elements.h"

#include <cstdint>
#include <string>

namespace ui {
namespace {

std::string count_and_size(int count, std::uint64_t bytes)
{
    char size[64];
    return std::to_string(count) + " (" + prop::format_size(bytes, size, sizeof size, /*approximate=*/false) + ")";
}

}  // namespace

void add_summary_counts(ui_elements& out, const te::item_summary& summary, bool folders)
{
    if (folders && summary.folders > 0)
        out.add_name_value("folders", std::to_string(summary.folders));
    // The singular is used for exactly 1; "audio" and "other" have a single form.
    if (summary.photos > 0)
        out.add_name_value(summary.photos == 1 ? "photo" : "photos", count_and_size(summary.photos, summary.photo_bytes));
    if (summary.videos > 0)
        out.add_name_value(summary.videos == 1 ? "video" : "videos", count_and_size(summary.videos, summary.video_bytes));
    if (summary.audio > 0)
        out.add_name_value("audio", count_and_size(summary.audio, summary.audio_bytes));
    if (summary.others > 0)
        out.add_name_value("other", count_and_size(summary.others, summary.other_bytes));
}

}  // namespace ui
