// catalogue/cloud_thumbnail_source.h: where the thumbnails of cloud listing
// items come from: the online service that listed them (the web services
// implement it). Never the file system: such an item has no local file.
// Called on worker threads.
#pragma once

#include "metadata/image.h"

namespace te {

struct file_snapshot;

class cloud_thumbnail_source_i {
public:
    virtual ~cloud_thumbnail_source_i() = default;

    // The service's thumbnail of the cloud listing item of `item` (a
    // snapshot: read it, never the item it names), fitted into `width` x
    // `height`; an incomplete picture when it gives none.
    virtual pix::image load(const file_snapshot& item, int width, int height) = 0;
};

// A source that gives no thumbnails.
class null_cloud_thumbnail_source final : public cloud_thumbnail_source_i {
public:
    pix::image load(const file_snapshot&, int, int) override { return {}; }
};

}  // namespace te
