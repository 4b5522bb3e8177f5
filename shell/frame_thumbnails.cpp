// shell/frame_thumbnails.cpp: the grid's thumbnail requests, passed to the
// database thread and the item loader.
#include "shell/frame_thumbnails.h"

#include "catalogue/file_item.h"
#include "catalogue/item_loader.h"
#include "catalogue/item_snapshot.h"
#include "shell/cloud_listing.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "shell/stored_thumbnails.h"

namespace te {

frame_thumbnails::frame_thumbnails(run_services& run, const settings& values)
    : m_run(run), m_values(values), m_cloud(std::make_unique<cloud_thumbnails>(values))
{
}

frame_thumbnails::~frame_thumbnails() = default;

void frame_thumbnails::request(std::span<const std::shared_ptr<drawable_item>> visible,
                               std::span<const std::shared_ptr<drawable_item>> near)
{
    std::vector<std::shared_ptr<file_item>> files;
    for (const auto shown : {visible, near})
        for (const std::shared_ptr<drawable_item>& item : shown)
            if (auto file = std::dynamic_pointer_cast<file_item>(item))
                files.push_back(std::move(file));
    if (files.empty())
        return;
    run_services& run = m_run;
    item_loader& loader = run.loader;
    const std::uint32_t generation = ++loader.thumbnail_requests;  // stops the older job, whatever this one takes
    // The job reads snapshots, of the files whose thumbnail is outdated
    // now (it would pass over the others).
    std::vector<file_snapshot> outdated;
    for (std::shared_ptr<file_item>& file : files)
        if (file->thumbnail_outdated())
            outdated.push_back(snapshot_of(std::move(file)));
    if (outdated.empty())
        return;
    const settings& values = m_values;
    thumbnail_options options;
    options.width = values.thumbnail_width;
    options.height = values.thumbnail_height;
    options.show_hidden = values.hidden;
    options.cloud = m_cloud.get();
    // The stored thumbnails first, from the database thread; the files
    // without one then have it made from the file on a worker.
    // A read: it goes ahead of queued maintenance, which the grid would
    // otherwise wait for.
    run.queue_database_read([&run, files = std::move(outdated), generation, options](database& db) mutable {
        item_loader& loader = run.loader;
        if (loader.thumbnail_requests.load() != generation)
            return;  // a newer request came while this one waited
        std::vector<file_snapshot> missing = give_stored_thumbnails(db, run, std::move(files));
        if (missing.empty())
            return;
        run.queue_async([&loader, missing = std::move(missing), generation, options] {
            if (loader.thumbnail_requests.load() != generation)
                return;  // a newer request came while this one waited: skip listing the folder
            (void)loader.load_thumbnails(missing, &loader.thumbnail_requests, generation, options);
        });
    });
}

}  // namespace te
