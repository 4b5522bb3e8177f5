// shell/cloud_listing.h: the items of the online photo accounts in the
// program. The listing of every account slot runs on the async workers (at
// window creation and whenever the settings page is left): each slot's
// account is listed through its provider from the day of its last complete
// listing (the whole library before the first) into the item index as
// cloud items; a complete listing moves the slot's "LastUpdate" to today
// (UTC) on the user-interface thread, and a listing that brought items
// asks that thread to show them. The grid's thumbnails of cloud items come
// from the item's provider too (cloud_thumbnails, for the item loader).
// The provider registry and the account table are the run's
// (shell/cloud_providers.h).
#pragma once

#include "catalogue/cloud_thumbnail_source.h"

#include <functional>
#include <string>

namespace te {

class async_strategy;
class item_index_state;
class settings;

// "%04d-%02d-%02d" of today's UTC date.
std::string utc_day_text();

// Posts one listing task per account slot of `values` (all eight, empty
// ones too, which list nothing) to `async`'s workers. Items go to `index`;
// `listed` (may be empty) runs on the user-interface thread after a
// listing that brought items. `values`, `index` and `async` outlive the
// tasks.
void queue_cloud_listings(settings& values, item_index_state& index, async_strategy& async,
                          std::function<void()> listed);

// The thumbnails of cloud listing items: the item's account (its folder
// text is the account key) asks its provider for a rendition, which is
// decoded, fitted into the asked size and stored as the grid's own
// thumbnails are (a rendition that does not decode gives none). Worker
// threads; `values` outlives the source.
class cloud_thumbnails final : public cloud_thumbnail_source_i {
public:
    explicit cloud_thumbnails(const settings& values) : m_values(values) {}
    pix::image load(const file_snapshot& item, int width, int height) override;

private:
    const settings& m_values;
};

}  // namespace te
