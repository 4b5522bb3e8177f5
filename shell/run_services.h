// shell/run_services.h: what the main window owns for the whole run besides
// its windows: the five task queues, the item index, the place table, the
// metadata database, the indexing worker, the player and the twelve worker
// threads that serve them. Nothing runs until start(); stop() (or the
// destructor) ends the run and joins every thread, after which nothing
// queued runs any more.
//
// The threads, in start order: "cache" opens the database in the data
// folder and serves the database queue; the player's three threads;
// "locations" serves the place table's queue; "CheckForUpdates" runs the
// daily version check once; "indexing" walks and scans the index locations
// the settings name, a pass at start and one per indexing request;
// "media_preview" serves the newest-only preview queue; "async_1" to
// "async_4" share the async queue.
//
// It is also the catalogue's async_strategy (database and place work goes
// to the threads that own them, results to the user-interface queue) and
// the browsing state's media_queues_i (player commands, newest-only
// previews).
// Construction, start and stop: user-interface thread; posting: any thread.
#pragma once

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_loader.h"
#include "catalogue/location_cache.h"
#include "foundation/app_context.h"
#include "foundation/folder_path.h"
#include "foundation/no_copy.h"
#include "foundation/task_queue.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "shell/database_tasks.h"
#include "shell/indexing_thread.h"
#include "shell/item_loader_work.h"
#include "shell/latest_preview.h"
#include "shell/media_queues.h"
#include "shell/thread_table.h"

#include <chrono>
#include <functional>
#include <string>

namespace te {
class audio_output_i;
}

namespace platform {
class removable_volumes_i;
}

namespace te {

class settings;
class update_service_i;

class run_services final : public async_strategy, public media_queues_i, public no_copy {
public:
    // Called with an error's text, on the database thread.
    using error_fn = std::function<void(const std::string&)>;

    // Services of the run `context` with the settings `values`, keeping the
    // database in `data_folder` and playing sound through `audio`; the
    // indexer sees the removable drives of `volumes`. All of them outlive
    // the object. Starts no thread.
    run_services(app_context& context, settings& values, folder_path data_folder, audio_output_i& audio,
                 const platform::removable_volumes_i& volumes);
    // stop().
    ~run_services() override;

    // Starts the twelve threads in table order. `updates` answers the
    // version check; `open_failed` (may be empty) hears that the database
    // could not be opened, `notice` (may be empty) what was lost when a
    // damaged database file was replaced. All outlive the run. A thread that
    // cannot be started throws std::system_error; those started keep
    // running until stop().
    void start(update_service_i& updates, error_fn open_failed, error_fn notice = {});

    // Marks the run as closing, signals the exit event and joins every
    // thread; queued tasks that have not started are dropped. Later calls
    // do nothing.
    void stop();
    // The same, waiting at most `grace` for the threads (see
    // worker_threads::stop); the count of those left running.
    [[nodiscard]] std::size_t stop(std::chrono::milliseconds grace);

    std::size_t thread_count() const { return m_threads.size(); }
    // Set when the run closes (stop()); work that waits may watch it.
    const platform::event& exit_event() const { return m_context.events.exit; }

    // async_strategy: any thread.
    void queue_database(std::function<void(database&)> task) override;
    void queue_database_read(std::function<void(database&)> task) override;
    void queue_database_maintenance(std::function<void(database&)> task) override;
    void queue_location(std::function<void(location_cache&)> task) override;
    void queue_ui(std::function<void()> task) override;
    void queue_async(std::function<void()> task) override;
    void load_item_flags(std::function<void(item_flag_map)> done) override;

    // media_queues_i: any thread.
    void queue_player(av_player::command command) override { player.post_command(std::move(command)); }
    void queue_media_preview(latest_preview::request request) override { previews.post(std::move(request)); }

    platform::task_queue database_queue;
    platform::task_queue ui_queue;
    platform::task_queue async_queue;
    platform::task_queue locations_queue;
    platform::task_queue media_preview_queue;

    item_index_state index;
    location_cache locations;
    database db;
    item_loader loader;
    av_clock clock;
    av_player player;
    latest_preview previews;
    database_tasks db_tasks;

private:
    worker_threads::bodies thread_bodies(update_service_i& updates, error_fn open_failed, error_fn notice);

    app_context& m_context;
    settings& m_values;
    folder_path m_data_folder;
    item_loader_work m_indexing_work;
    indexing_lock m_indexing_lock;
    worker_threads m_threads;
};

}  // namespace te
