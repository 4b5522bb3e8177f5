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
class run_services;
class settings;

class frame_thumbnails final : public thumbnail_requests_i, public no_copy {
public:
    // Posts to `run` with the sizes and choices of `values`; both outlive
    // the object, and `run` is stopped before it goes.
    frame_thumbnails(run_services& run, const settings& values);
    ~frame_thumbnails() override;

    void request(std::span<const std::shared_ptr<drawable_item>> visible,
                 std::span<const std::shared_ptr<drawable_item>> near) override;

private:
    run_services& m_run;
    const settings& m_values;
    std::unique_ptr<cloud_thumbnail_source_i> m_cloud;  // the thumbnails of cloud items
};

}  // namespace te
