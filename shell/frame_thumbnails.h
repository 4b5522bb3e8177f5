// shell/frame_thumbnails.h: the grid's thumbnail requests. Each request
// replaces the previous one: the files whose thumbnail is outdated are
// looked up among the stored thumbnails on the database thread (a read,
// ahead of queued maintenance), and those without one have it made from
// the file on an async worker, visible items first; a cloud item's comes
// from its provider. A newer request stops the older job where it waits.
// User-interface thread only; the jobs run on the run's threads.
#pragma once

#include "foundation/no_copy.h"
#include "views/items_source.h"

#include <memory>

namespace te {

class cloud_thumbnail_source_i;
struct frame_context;

class frame_thumbnails final : public thumbnail_requests_i, public no_copy {
public:
    // Posts to `parts`' run with its settings; `parts` outlives the object
    // and need not be made yet.
    explicit frame_thumbnails(frame_context& parts);
    ~frame_thumbnails() override;

    void request(std::span<const std::shared_ptr<drawable_item>> visible,
                 std::span<const std::shared_ptr<drawable_item>> near) override;

private:
    frame_context& m_parts;
    std::unique_ptr<cloud_thumbnail_source_i> m_cloud;  // the thumbnails of cloud items
};

}  // namespace te
