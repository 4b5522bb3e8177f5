// shell/indexing_thread.cpp: the indexing passes and their lock.
#include "shell/indexing_thread.h"

#include "foundation/error_log.h"
#include "foundation/known_folders.h"
#include "platform/threads.h"
#include "shell/workers.h"

#include <cstdlib>
#include <exception>

namespace te {

namespace {


// Drives repeated indexing on a thread of idle priority. start_indexing waits for the database and
// then the first items, after which it loops on indexing_request and hands each wake-up to
// run_pass. That function picks the full or the walk-only job by whether it gets the lock in time.
void run_pass(app_context& context, indexing_work_i& work, indexing_lock& lock, int pass, int lock_timeout_ms)
{
    const scope_locked_inc running(context.jobs.running_jobs);
    const scope_locked_inc indexing(context.jobs.indexing_count);
    context.events.layout.set();
    if (lock.try_lock_for(lock_timeout_ms)) {
        work.index_and_scan(pass);
        lock.unlock();
    } else {
        work.index_folders(pass);
    }
    context.events.refresh.set();
}

}  // namespace

std::string indexing_lock_path()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to the data folder, so the lock's place does
    // not depend on the working directory.
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + indexing_lock_name;
    return known_folders::app_data().str() + "/" + indexing_lock_name;
}

void start_indexing(app_context& context, indexing_work_i& work, indexing_lock& lock, int lock_timeout_ms)
{
    try {
        platform::set_idle_priority();
        global_events& events = context.events;
        // The second wait is not begun when the first one reports that the run is closing.
        if (!wait_unless_exit(events.database_ready, events) || !wait_unless_exit(events.first_items, events))
            return;
        events.indexing_request.set();  // the first pass needs no request
        int pass = 0;
        while (!context.is_closing() && wait_unless_exit(events.indexing_request, events))
            run_pass(context, work, lock, ++pass, lock_timeout_ms);
    } catch (const std::exception& error) {
        log_exception(start_indexing_place, error);
    }
}

}  // namespace te
