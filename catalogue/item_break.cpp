#include "catalogue/item_break.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"

namespace te {

item_break::item_break(browse_actions_i& actions) : view(&actions) {}

item_break::~item_break() = default;

void item_break::summarise()
{
    summary = item_summary();
    for (const auto& item : items) {
        if (item->is_folder) {
            summary.folders += 1;
            summary.items += 1;
        } else {
            summary.add(std::static_pointer_cast<file_item>(item));
        }
    }
    if (summary.folders > 0)
        icon = item_icon::folder;
    else if (summary.photos == 0 && summary.videos == 0 && summary.audio == 0)
        icon = item_icon::file;
    else if (summary.photos >= summary.audio && summary.photos >= summary.videos)
        icon = item_icon::photos_group;
    else if (summary.audio >= summary.videos)
        icon = item_icon::audio;
    else
        icon = item_icon::video;
}

}  // namespace te
