// shell/run_services.cpp: the run's long-lived services and their threads.
#include "shell/run_services.h"

#include "shell/database_thread.h"
#include "shell/settings_values.h"
#include "shell/version_check.h"
#include "shell/workers.h"

#include <utility>

namespace te {

// Builds the queues, the services that work on them and the table of threads, then gives each
// thread a body that serves one queue or runs one service. Posted work goes through a queue to the
// thread that serves it. Members are built in the order the header declares them, which puts the
// queues, the index and the database ahead of the objects that are handed references to them; keep
// that order when adding a member.
run_services::run_services(app_context& context, settings& values, folder_path data_folder, audio_output_i& audio,
                           const platform::removable_volumes_i& volumes)
    : database_queue(context.closing_token()),
      ui_queue(context.closing_token()),
      async_queue(context.closing_token()),
      locations_queue(context.closing_token()),
      media_preview_queue(context.closing_token()),
      index(context),
      db(index, context),
      loader(index, *this),
      player(context, clock, [&context] { context.events.repaint.set(); }, audio),
      previews(media_preview_queue),
      db_tasks(db, database_queue, ui_queue, async_queue),
      m_context(context),
      m_values(values),
      m_data_folder(std::move(data_folder)),
      m_indexing_work(loader, values, volumes),
      m_indexing_lock(indexing_lock_path()),
      m_threads(context)
{
    // Read at each open, so that the settings page's switch counts from
    // the next file played.
    player.set_hardware_decoding([&values] { return values.use_d3d11va.load() && values.use_gpu.load(); });
}

// The thread bodies capture this object, so the threads have to be joined before any member is
// destroyed.
run_services::~run_services()
{
    stop();
}

void run_services::start(update_service_i& updates, error_fn open_failed, error_fn notice)
{
    m_threads.start(thread_bodies(updates, std::move(open_failed), std::move(notice)));
}

void run_services::stop()
{
    m_threads.stop();
}

// A count above zero means that some bodies are still using this object's queues and services, so
// it must not be destroyed as if all had ended.
std::size_t run_services::stop(std::chrono::milliseconds grace)
{
    return m_threads.stop(grace);
}

// Only fills the table; nothing runs until m_threads.start() receives it.
worker_threads::bodies run_services::thread_bodies(update_service_i& updates, error_fn open_failed,
                                                   error_fn notice)
{
    // The queue is captured by reference, which holds because the queues passed below are members
    // of this object.
    const auto worker = [this](platform::task_queue& queue, worker_thread which) {
        return [this, &queue, which] { start_worker(m_context, queue, thread_name(which)); };
    };
    worker_threads::bodies run;
    // The enumerator's value is the slot in the table, so worker_thread and the size of the table
    // must stay in step.
    const auto at = [&run](worker_thread which) -> std::function<void()>& {
        return run[static_cast<std::size_t>(which)];
    };
    // The callbacks are moved into the closure because it runs on another thread, after the
    // parameters of this method are gone.
    at(worker_thread::cache) = [this, open_failed = std::move(open_failed), notice = std::move(notice)] {
        start_database(m_context, db, database_queue, m_data_folder, open_failed, notice);
    };
    at(worker_thread::decode_video) = [this] { player.decode_video_thread(); };
    at(worker_thread::decode_audio) = [this] { player.decode_audio_thread(); };
    at(worker_thread::media_read) = [this] { player.read_thread(); };
    at(worker_thread::locations) = worker(locations_queue, worker_thread::locations);
    at(worker_thread::check_for_updates) = [this, &updates] {
        // The stored versions show or hide the toolbar's update button.
        check_for_updates(m_context, m_values, updates, ui_queue,
                          [this](const version_answer&) { m_context.events.layout.set(); });
    };
    at(worker_thread::indexing) = [this] { start_indexing(m_context, m_indexing_work, m_indexing_lock); };
    at(worker_thread::media_preview) = worker(media_preview_queue, worker_thread::media_preview);
    // Four threads take from one queue, so async tasks can overlap and finish in another order
    // than they were posted: a task must not count on an earlier one being done.
    for (const worker_thread which :
         {worker_thread::async_1, worker_thread::async_2, worker_thread::async_3, worker_thread::async_4})
        at(which) = worker(async_queue, which);
    return run;
}

void run_services::queue_database(std::function<void(database&)> task)
{
    db_tasks.post(std::move(task));
}

void run_services::queue_database_read(std::function<void(database&)> task)
{
    db_tasks.post_read(std::move(task));
}

void run_services::queue_database_maintenance(std::function<void(database&)> task)
{
    db_tasks.post_maintenance(std::move(task));
}

void run_services::queue_location(std::function<void(location_cache&)> task)
{
    // The closure owns the task and gives it the place table only when the queue runs it, so the
    // caller never touches the table on its own thread.
    locations_queue.enqueue([this, task = std::move(task)] { task(locations); });
}

void run_services::queue_ui(std::function<void()> task)
{
    ui_queue.enqueue(std::move(task));
}

void run_services::queue_async(std::function<void()> task)
{
    async_queue.enqueue(std::move(task));
}

void run_services::load_item_flags(std::function<void(item_flag_map)> done)
{
    db_tasks.load_item_flags(std::move(done));
}

}  // namespace te
