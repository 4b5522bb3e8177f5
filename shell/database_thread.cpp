// shell/database_thread.cpp: the database thread's body.
#include "shell/database_thread.h"

#include "catalogue/database.h"
#include "foundation/error_log.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <string>

namespace te {

namespace {

// Opens the database and tells the waiting threads; a database left closed
// is logged and reported through `open_failed`.
void open_database(app_context& context, database& db, const folder_path& folder,
                   const std::function<void(const std::string&)>& open_failed)
{
    try {
        db.open(folder, metadata_cache_name);
        if (!db.is_open())
            throw std::runtime_error(db.open_failure().empty() ? "no database could be opened or made in " + folder.str()
                                                               : db.open_failure());
    } catch (const std::exception& error) {
        const std::string why = db.open_failure();
        db.close();
        log_exception(start_database_place, error);
        if (open_failed)
            open_failed(why.empty() ? std::string(database_open_failed_text)
                                    : std::string(database_open_failed_text) + " " + why);
    }
    context.events.database_ready.set();
    context.events.navigation.set();
}

// How long the thread is idle before the check after an unclean exit runs.
constexpr int idle_check_ms = 3000;

// Serves the queue and the maintenance event until the run closes; a
// damaged file replaced meanwhile is told through `notice`, once.
void serve(app_context& context, database& db, platform::task_queue& queue,
           const std::function<void(const std::string&)>& notice)
{
    global_events& events = context.events;
    const std::array<platform::event*, 3> waited{&queue.wake_event(), &events.database_maintenance, &events.exit};
    while (!context.is_closing()) {
        const int woken = platform::wait_any(waited, db.needs_check() ? idle_check_ms : -1);
        if (woken == -1) {
            const scope_locked_inc job(context.jobs.running_jobs);
            db.check_after_unclean_exit();
        } else if (woken == 0) {
            const scope_locked_inc job(context.jobs.running_jobs);
            queue.run();
        } else if (woken == 1) {
            const scope_locked_inc job(context.jobs.running_jobs);
            db.flush_writes();
        }
        if (std::string text = db.take_salvage_notice(); !text.empty() && notice) {
            notice(text);
            context.events.refresh.set();
        }
    }
}

}  // namespace

void start_database(app_context& context, database& db, platform::task_queue& queue, const folder_path& folder,
                    const std::function<void(const std::string&)>& open_failed,
                    const std::function<void(const std::string&)>& notice)
{
    try {
        open_database(context, db, folder, open_failed);
        if (std::string text = db.take_salvage_notice(); !text.empty() && notice)
            notice(text);
        // No reload of the shown items: a load reads the stored flags through
        // this thread's queue before its query, so none ran before the open.
        db.set_waiting_reads([&queue] { queue.run_reads(); });
        serve(context, db, queue, notice);
        db.set_waiting_reads({});
        db.close();
    } catch (const std::exception& error) {
        log_exception(start_database_place, error);
    }
}

}  // namespace te
