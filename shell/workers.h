// shell/workers.h: the bodies of the threads that serve task queues.
#pragma once

#include "foundation/app_context.h"
#include "foundation/task_queue.h"

namespace te {

// The log place text of exceptions that end a worker.
inline constexpr char start_worker_place[] =
    "void __cdecl start_worker(class platform::task_queue &,const char *)";

// Waits for `wanted` or the run's exit event: a success when `wanted` came
// first, ECANCELED for the exit (a failed wait counts as the exit).
platform::io_result wait_unless_exit(platform::event& wanted, global_events& events);

// The body of a worker thread that serves `queue` for the run `context`:
// names the thread `name`, lowers its priority, waits until the database is
// ready (or the program exits), then, until the run is closing or the exit
// event is signalled, waits for the queue's event and runs the queue with
// the running_jobs counter raised. A std::exception that ends the loop is
// logged with start_worker_place; the thread then ends.
void start_worker(app_context& context, platform::task_queue& queue, const char* name);

}  // namespace te
