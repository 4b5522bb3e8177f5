// shell/cloud_listing.cpp: the listing tasks and the thumbnail source.
#include "shell/cloud_listing.h"

#include "catalogue/async_strategy.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_snapshot.h"
#include "foundation/date.h"
#include "media/codecs.h"
#include "shell/cloud_providers.h"
#include "shell/settings_values.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace te {

namespace {

// The listing of the account `key`, on a worker.
void list_account(settings& values, item_index_state& index, async_strategy& async, const std::string& key,
                  const std::function<void()>& listed)
{
    // Set by the sink at the first page that has items, and kept even if the listing fails later.
    bool brought_items = false;
    const cloud_item_sink sink = [&](const std::vector<cloud_item_info>& page) {
        if (page.empty())
            return;
        index.add_cloud_items(page);
        brought_items = true;
    };
    // The day is taken before the listing starts. One that begins at 23:59 and ends after midnight
    // stores the earlier day, so the next listing covers that day again instead of skipping late
    // arrivals.
    const std::string today = utc_day_text();
    const bool whole = list_cloud_account(cloud_accounts(values), values.cloud_providers(), key, sink, today).ok();
    // An incomplete listing leaves last_update as it was, so the next one starts from the same
    // day.
    if (whole) {
        // The key and day are copied, since this worker's locals are gone when the task runs.
        async.queue_ui([&values, key, today] {
            values.change_texts([&](settings::texts& t) {
                // The account may have been signed out or replaced meanwhile, so the slot is found
                // again by key and must still hold a refresh token.
                for (settings::cloud_account& slot : t.cloud_accounts)
                    if (!slot.refresh_token.empty() && slot.key == key)
                        slot.last_update = today;
            });
        });
    }
    // Does not depend on `whole`: pages that came before a failure are shown too.
    if (brought_items && listed)
        async.queue_ui(listed);
}

}  // namespace

std::string utc_day_text()
{
    const auto now = date_t::now().to_civil();
    // A time with no civil date gives an empty text.
    if (!now)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now->year, now->month, now->day);
    return text;
}

void queue_cloud_listings(settings& values, item_index_state& index, async_strategy& async,
                          std::function<void()> listed)
{
    for (const settings::cloud_account& slot : values.texts_snapshot().cloud_accounts)
        async.queue_async([&values, &index, &async, key = slot.key, listed] {
            list_account(values, index, async, key, listed);
        });
}

pix::image cloud_thumbnails::load(const file_snapshot& item, int width, int height)
{
    const pix::image fetched = load_cloud_thumbnail(cloud_accounts(m_values), m_values.cloud_providers(),
                                                    item.folder.str(), item.cloud_id.c_str(), item.properties, width,
                                                    height);
    // A complete image, or one without bytes (nothing fetched), goes back as it is; the rest holds
    // encoded bytes still to be decoded.
    if (fetched.is_complete() || fetched.bytes().size() == 0)
        return fetched;
    // The service sends encoded bytes of its own making: the grid keeps
    // them only once they decode, fitted and stored as its thumbnails are.
    pix::codecs reader;
    const auto decoded = reader.decode_to_fit(pix::const_buffer(fetched.bytes()), {width, height});
    if (!decoded)
        return {};
    return reader.surface_to_image(*decoded);
}

}  // namespace te
