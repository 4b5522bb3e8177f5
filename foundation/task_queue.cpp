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
}

void task_queue::enqueue(const std::function<void()>& task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(task);
    m_event.set();
}

void task_queue::run()
{
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(m_mutex);
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        if (m_stop.stop_requested())
            return;
        try {
            task();
        } catch (const std::exception& error) {
            te::log_exception(task_queue_run_place, error);
        }
    }
}

}  // namespace platform
