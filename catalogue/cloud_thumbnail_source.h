// catalogue/cloud_thumbnail_source.h: where the thumbnails of cloud listing
// items come from: the online service that listed them (the web services
// implement it). Never the file system: such an item has no local file.
// Called on worker threads.
#pragma once

#include "metadata/image.h"

namespace te {

class file_item;

class cloud_thumbnail_source_i {
public:
    virtual ~cloud_thumbnail_source_i() = default;

    // The service's thumbnail of the cloud listing item `item`, fitted into
    // `width` x `height`; an incomplete picture when it gives none.
    virtual pix::image load(const file_item& item, int width, int height) = 0;
};

// A source that gives no thumbnails.
class null_cloud_thumbnail_source final : public cloud_thumbnail_source_i {
public:
    pix::image load(const file_item&, int, int) override { return {}; }
};

}  // namespace te
