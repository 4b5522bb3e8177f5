// shell/workers.cpp: the worker thread body.
#include "shell/workers.h"

#include "foundation/error_log.h"
#include "foundation/job_counters.h"
#include "platform/threads.h"
#include "shell/closing.h"
#include "shell/global_events.h"

#include <array>
#include <exception>

namespace te {

namespace {

// Waits for `wanted` or the exit event; true when `wanted` came first.
bool wait_unless_exit(platform::event& wanted)
{
    const std::array<platform::event*, 2> events{&wanted, &global_events::get().exit};
    return platform::wait_any(events) == 0;
}

}  // namespace

void start_worker(platform::task_queue& queue, const char* name)
{
    try {
        platform::set_thread_name(name);
        platform::set_lowest_priority();
        if (!wait_unless_exit(global_events::get().database_ready))
            return;
        const platform::com_scope apartment;
        while (!is_closing && wait_unless_exit(queue.wake_event())) {
            const scope_locked_inc job(running_jobs);
            queue.run();
        }
    } catch (const std::exception& error) {
        log_exception(start_worker_place, error);
    }
}

}  // namespace te
