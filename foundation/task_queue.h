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
// Two kinds of task leave plain first-in first-out order: maintenance tasks
// wait until no other task does (so the reads a user waits for are not held
// up behind them), and tasks marked as reads may also run between the steps
// of a long task (run_reads), as long as no other kind of task waits before
// them, so that a read never passes a write queued before it.
// The queue is a thread building block over platform::event; its names are
// in platform::, the name its log place text carries.
#pragma once

#include "foundation/no_copy.h"
#include "platform/event.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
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

    // As enqueue, for a task that only reads the queue's resource: it may
    // also run through run_reads.
    void enqueue_read(const std::function<void()>& task);
    // As enqueue, for maintenance: the task runs only once no other task
    // waits (maintenance tasks keep their order among themselves).
    void enqueue_maintenance(const std::function<void()>& task);

    // Runs queued tasks until the queue is empty, including tasks enqueued
    // meanwhile: the oldest task other than maintenance, else the oldest
    // maintenance task. A std::exception leaving a task (an empty
    // task counts as throwing std::bad_function_call) is logged with
    // task_queue_run_place and the next task runs; other exceptions leave
    // run. Returns at once on an empty queue.
    void run();

    // Runs the read tasks at the head of the queue (as run does), up to the
    // first task of another kind or the end; for a long task of this queue,
    // between its steps, on the thread that serves the queue.
    void run_reads();

    // The automatic event that each enqueue signals.
    platform::event& wake_event() { return m_event; }

private:
    platform::event m_event;
    std::stop_token m_stop;
    std::recursive_mutex m_mutex;
    struct queued {
        std::function<void()> task;
        bool read = false;  // enqueued with enqueue_read
    };

    // Takes the next task off the queue (for run_reads, when `reads_only`,
    // only a read at the head); none when none is to run. An empty task
    // taken is still a task: running it throws.
    [[nodiscard]] std::optional<std::function<void()>> take(bool reads_only);
    // Runs tasks taken as take(`reads_only`) gives them until it gives none.
    void drain(bool reads_only);

    std::deque<queued> m_tasks;
    std::deque<std::function<void()>> m_maintenance;
};

}  // namespace platform
