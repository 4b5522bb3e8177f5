// shell/item_loader_work.h: the work of the indexing thread done by the
// catalogue's item_loader. Each pass builds the index locations afresh from
// the settings as they are now (the "Index" switches, the eight custom
// locations and the removable volumes mounted now), so a change made on the
// settings page takes effect at the next pass; it lists hidden files when
// the "Hidden" setting is on. A pass is stopped only by the run closing.
// Called on the indexing thread only, one call at a time.
#pragma once

#include "catalogue/index_folders.h"
#include "catalogue/index_locations.h"
#include "shell/indexing_thread.h"

namespace platform {
class removable_volumes_i;
}

namespace te {

class item_loader;
class settings;

// The index settings `values` hold now.
index_settings index_settings_of(const settings& values);

// The folders `values` name now, with the removable volumes of `volumes`.
index_folders index_folders_of(const settings& values, const platform::removable_volumes_i& volumes);

class item_loader_work final : public indexing_work_i {
public:
    // Work that runs `loader` over the locations that `values` and
    // `volumes` name; all three outlive it.
    item_loader_work(item_loader& loader, const settings& values, const platform::removable_volumes_i& volumes);

    // Walks the index locations the settings name now and publishes the
    // media files found as the index's path rows.
    void index_folders(int pass) override;

    // Reads every listed file the index lacks.
    void scan_pending(int pass) override;

    // Walks and reads at once (item_loader::index_and_scan).
    void index_and_scan(int pass) override;

private:
    item_loader& m_loader;
    const settings& m_values;
    const platform::removable_volumes_i& m_volumes;
};

}  // namespace te
