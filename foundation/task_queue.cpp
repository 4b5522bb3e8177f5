// foundation/task_queue.cpp: the task queue's run loop.
#include "foundation/task_queue.h"

#include "foundation/error_log.h"

#include <exception>
#include <utility>

namespace platform {

task_queue::task_queue(std::stop_token stop) : m_event(reset_mode::automatic), m_stop(std::move(stop)) {}

task_queue::~task_queue()
{
    const std::lock_guard lock(m_mutex);
    m_tasks.clear();
    m_tasks.shrink_to_fit();
    m_maintenance.clear();
    m_maintenance.shrink_to_fit();
}

void task_queue::enqueue(const std::function<void()>& task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back({task, false});
    // Signalled after the push and still under the lock, so a thread woken here waits in take
    // until the lock is free and then finds the task.
    m_event.set();
}

void task_queue::enqueue_read(const std::function<void()>& task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back({task, true});
    m_event.set();
}

void task_queue::enqueue_maintenance(const std::function<void()>& task)
{
    const std::lock_guard lock(m_mutex);
    m_maintenance.push_back(task);
    m_event.set();
}

std::optional<std::function<void()>> task_queue::take(bool reads_only)
{
    const std::lock_guard lock(m_mutex);
    if (!m_tasks.empty()) {
        // Only the head is looked at: with read, write, read queued, run_reads runs the first read
        // and leaves the other two in place.
        if (reads_only && !m_tasks.front().read)
            return std::nullopt;
        std::function<void()> task = std::move(m_tasks.front().task);
        m_tasks.pop_front();
        return task;
    }
    // Reached only when no ordinary task is left, which is what holds maintenance back.
    if (reads_only || m_maintenance.empty())
        return std::nullopt;
    std::function<void()> task = std::move(m_maintenance.front());
    m_maintenance.pop_front();
    return task;
}

void task_queue::drain(bool reads_only)
{
    for (;;) {
        // The lock is held only inside take, so each round sees tasks added while the last one
        // ran, and those go ahead of waiting maintenance.
        std::optional<std::function<void()>> task = take(reads_only);
        if (!task)
            return;
        // The task already taken is destroyed unrun here, while the others stay queued.
        if (m_stop.stop_requested())
            return;
        try {
            (*task)();
        } catch (const std::exception& error) {
            te::log_exception(task_queue_run_place, error);
        }
    }
}

void task_queue::run()
{
    drain(/*reads_only=*/false);
}

void task_queue::run_reads()
{
    drain(/*reads_only=*/true);
}

}  // namespace platform
