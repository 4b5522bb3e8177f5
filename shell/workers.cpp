// shell/workers.cpp: the worker thread body.
#include "shell/workers.h"

#include "foundation/error_log.h"
#include "platform/threads.h"

#include <array>
#include <exception>

namespace te {

// Runs task queues on worker threads whose waits also watch the exit event, so a worker blocked on
// the database or on an idle queue still ends with the program. A failed wait result therefore
// means stop.
platform::io_result wait_unless_exit(platform::event& wanted, global_events& events)
{
    const std::array<platform::event*, 2> waited{&wanted, &events.exit};
    return platform::wait_any(waited) == 0 ? platform::io_result::success() : platform::io_result{ECANCELED};
}

void start_worker(app_context& context, platform::task_queue& queue, const char* name)
{
    try {
        platform::set_thread_name(name);
        platform::set_lowest_priority();
        if (!wait_unless_exit(context.events.database_ready, context.events))
            return;
        const platform::com_scope apartment;
        while (!context.is_closing() && wait_unless_exit(queue.wake_event(), context.events)) {
            // Lives for one pass of the queue, so a worker waiting for its next wake-up is not
            // counted as a running job.
            const scope_locked_inc job(context.jobs.running_jobs);
            queue.run();
        }
    } catch (const std::exception& error) {
        log_exception(start_worker_place, error);
    }
}

}  // namespace te
