// shell/stored_thumbnails.cpp: stored thumbnails for the files on screen.
#include "shell/stored_thumbnails.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"

#include <memory>
#include <utility>

namespace te {
namespace {

struct stored_thumbnail {
    std::shared_ptr<file_item> item;
    pix::image picture;
    std::uint64_t stamp = 0;
};

}  // namespace

std::vector<file_snapshot> give_stored_thumbnails(database& db, async_strategy& async,
                                                  std::vector<file_snapshot> files)
{
    std::vector<file_snapshot> missing;
    std::vector<stored_thumbnail> found;
    for (file_snapshot& file : files) {
        pix::image picture =
            db.load_thumbnail(stored_key_of(file.origin, file.name, file.modified, file.size, file.properties));
        if (!picture.is_complete()) {
            missing.push_back(std::move(file));
            continue;
        }
        found.push_back({file.item, std::move(picture), file.modified});
    }
    if (!found.empty())
        async.queue_ui([found = std::move(found)] {
            for (const stored_thumbnail& stored : found) {
                file_item& item = *stored.item;
                if (item.thumbnail.is_complete() && item.thumbnail_stamp == item.modified)
                    continue;  // a thumbnail made from the file came first
                item.set_thumbnail(stored.picture, stored.stamp);
                item.touch_group();
            }
        });
    return missing;
}

}  // namespace te
