/*
 * Runs posted tasks on helper threads and, during wait(), on the calling thread as well, through
 * one queue guarded by one mutex. Both sides use the same pair of steps: take_task moves a task
 * from queued to running, and run_taken executes it unlocked and records the outcome. m_work wakes
 * idle helpers; m_space wakes a post() held up by a full queue or a wait() held up by running
 * tasks.
 */
#include "foundation/work_crew.h"

#include "foundation/error_log.h"
#include "platform/crash_signals.h"
#include "platform/threads.h"

#include <algorithm>
#include <utility>

namespace te {

work_crew::work_crew(unsigned helpers, const char* name) : m_limit(2 * std::size_t{helpers})
{
    m_helpers.reserve(helpers);
    try {
        for (unsigned i = 0; i < helpers; ++i)
            m_helpers.emplace_back([this, name] {
                platform::set_thread_name(name);
                const platform::signal_stack_scope crash_stack;  // a stack overflow here is recorded too
                serve();
            });
    } catch (...) {
        {
            // Setting the flag under the mutex keeps a helper from testing it, missing the
            // notification and then sleeping for good.
            const std::lock_guard hold(m_mutex);
            m_ending = true;
        }
        m_work.notify_all();
        platform::join_all(m_helpers);
        throw;
    }
}

work_crew::~work_crew()
{
    // An exception leaving a destructor would terminate the program. wait() throws only after the
    // queue is empty and nothing runs, so the helpers can be ended either way.
    try {
        wait();
    } catch (const std::exception& error) {  // the owner gave up on the job; its failure is only logged
        log_exception("te::work_crew::~work_crew()", error);
    } catch (...) {
        log_line("te::work_crew::~work_crew() - an exception of unknown type");
    }
    {
        const std::lock_guard hold(m_mutex);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

unsigned work_crew::helpers_for(unsigned limit)
{
    // The hardware count may be 0 when unknown, which gives no helpers. With 8 hardware threads, a
    // limit of 4 gives 4 and a limit of 16 gives 7.
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::min(limit, hardware > 1 ? hardware - 1 : 0u);
}

std::optional<std::function<void()>> work_crew::take_task()
{
    if (m_tasks.empty())
        return std::nullopt;
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    // Counted under the same lock as the removal, so wait() cannot find the queue empty and
    // nothing running while a task is changing hands.
    ++m_running;
    return task;
}

void work_crew::run_taken(std::function<void()> task, std::unique_lock<std::mutex>& hold)
{
    hold.unlock();
    // The place in the queue is free once the task is taken, so a blocked post() can go on before
    // the task finishes.
    m_space.notify_one();
    std::exception_ptr failure;
    try {
        task();
    } catch (...) {
        failure = std::current_exception();
    }
    task = nullptr;  // what the task holds goes before it counts as finished
    hold.lock();
    --m_running;
    if (failure && !m_failure)
        m_failure = failure;
    m_space.notify_all();
}

void work_crew::serve()
{
    std::unique_lock hold(m_mutex);
    for (;;) {
        // An ending crew still empties its queue: take_task finds nothing only when m_ending woke
        // the helper.
        m_work.wait(hold, [this] { return m_ending || !m_tasks.empty(); });
        std::optional<std::function<void()>> task = take_task();
        if (!task)
            return;  // ending, nothing left
        run_taken(std::move(*task), hold);
    }
}

void work_crew::post(std::function<void()> task)
{
    if (m_helpers.empty()) {
        try {
            task();
        } catch (...) {
            if (!m_failure)
                m_failure = std::current_exception();
        }
        return;
    }
    {
        std::unique_lock hold(m_mutex);
        // With 3 helpers, up to 6 tasks are queued besides those already running.
        m_space.wait(hold, [this] { return m_tasks.size() < m_limit; });
        m_tasks.push_back(std::move(task));
    }
    m_work.notify_one();
}

void work_crew::wait()
{
    std::unique_lock hold(m_mutex);
    while (std::optional<std::function<void()>> task = take_task())
        run_taken(std::move(*task), hold);
    // An empty queue is not enough, since helpers may still be running tasks taken earlier.
    m_space.wait(hold, [this] { return m_tasks.empty() && m_running == 0; });
    if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
        std::rethrow_exception(failure);
}

}  // namespace te
