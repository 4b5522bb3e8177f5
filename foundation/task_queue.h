// foundation/task_queue.h: the way work crosses threads. Tasks (function
// objects without arguments or result) wait in first-in first-out order
// behind a recursive mutex; each enqueue signals the queue's automatic
// event, on which the serving thread waits together with its other events,
// and then calls run, which drains the queue. Several threads may serve one
// queue; each task is taken by exactly one of them. Tasks run outside the
// lock, so a task may enqueue onto any queue, its own included.
// Once stop is requested on the token the queue was made with, run stops: a
// run in progress ends after its current task, and a later run drops at most
// one task, unrun, and returns.
// The queue is a thread building block over platform::event; its names are
// in platform::, the name its log place text carries.
#pragma once

#include "foundation/no_copy.h"
#include "platform/event.h"

#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

namespace platform {

// The log place text of exceptions that leave a task.
inline constexpr char task_queue_run_place[] = "void __thiscall platform::task_queue::run(void)";

class task_queue final : public te::no_copy {
public:
    // An empty queue that stops running tasks once `stop` is requested (the
    // default token never stops it). Throws std::runtime_error when its event
    // cannot be made.
    explicit task_queue(std::stop_token stop = {});
    // Destroys the tasks still queued without running them.
    ~task_queue() override;

    // Appends a copy of `task` and signals the event. Any thread; never
    // blocks beyond the mutex.
    void enqueue(const std::function<void()>& task);

    // Runs queued tasks, oldest first, until the queue is empty, including
    // tasks enqueued meanwhile. A std::exception leaving a task (an empty
    // task counts as throwing std::bad_function_call) is logged with
    // task_queue_run_place and the next task runs; other exceptions leave
    // run. Returns at once on an empty queue.
    void run();

    // The automatic event that each enqueue signals.
    platform::event& wake_event() { return m_event; }

private:
    platform::event m_event;
    std::stop_token m_stop;
    std::recursive_mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
};

}  // namespace platform
