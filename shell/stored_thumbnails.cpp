// shell/stored_thumbnails.cpp: stored thumbnails for the files on screen.
#include "shell/stored_thumbnails.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"

#include <memory>
#include <utility>

namespace te {
namespace {

struct stored_thumbnail {
    std::shared_ptr<file_item> item;
    pix::image picture;
    std::uint64_t stamp = 0;
};

// -1 for a landscape size, 1 for a portrait one, 0 for a square or empty one.
int stored_thumbnail_shape(std::int64_t width, std::int64_t height)
{
    return width > height ? -1 : width < height ? 1 : 0;
}

// True when `picture`, stored for the local photo `file` from its embedded
// thumbnail (the grid never made one from the file: no LastThumbnailLoad),
// is seen landscape beside a photo seen portrait, or the other way round.
// Earlier versions stored some cameras' thumbnails so (turned by the wrong
// one of the EXIF's two Orientations); the rows stay until the file
// changes, so such a thumbnail is made again from the photo's pixels,
// which also stores LastThumbnailLoad and ends the question for the row.
bool is_sideways_camera_thumbnail(const file_snapshot& file, const pix::image& picture)
{
    if (file.kind != file_kind::photo || file.origin != origin_local || picture.format() != pix::format_jpeg
        || !file.properties.is_null(prop::last_thumbnail_load))
        return false;
    const prop::picture_dims stored = prop::picture_size(file.properties);
    const std::int32_t orientation = file.properties.get_int(prop::orientation, 1);
    const bool turned = orientation >= 5 && orientation <= 8;
    const int photo = turned ? stored_thumbnail_shape(stored.height, stored.width)
                             : stored_thumbnail_shape(stored.width, stored.height);
    const int thumbnail = stored_thumbnail_shape(picture.width(), picture.height());
    return photo != 0 && thumbnail != 0 && photo != thumbnail;
}

}  // namespace

std::vector<file_snapshot> give_stored_thumbnails(database& db, async_strategy& async,
                                                  std::vector<file_snapshot> files)
{
    std::vector<file_snapshot> missing;
    std::vector<stored_thumbnail> found;
    for (file_snapshot& file : files) {
        pix::image picture =
            db.load_thumbnail(stored_key_of(file.origin, file.name, file.modified, file.size, file.properties));
        if (!picture.is_complete() || is_sideways_camera_thumbnail(file, picture)) {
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
