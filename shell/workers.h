// shell/workers.h: the bodies of the threads that serve task queues.
#pragma once

#include "platform/task_queue.h"

namespace te {

// The log place text of exceptions that end a worker.
inline constexpr char start_worker_place[] =
    "void __cdecl start_worker(class platform::task_queue &,const char *)";

// The body of a worker thread that serves `queue`: names the thread `name`,
// lowers its priority, waits until the database is ready (or the program
// exits), then, until te::is_closing is set or the exit event is signalled,
// waits for the queue's event and runs the queue with te::running_jobs
// raised. A std::exception that ends the loop is logged with
// start_worker_place; the thread then ends.
void start_worker(platform::task_queue& queue, const char* name);

}  // namespace te
