// shell/thread_table.cpp: starting and joining the worker threads.
#include "shell/thread_table.h"

#include "platform/crash_signals.h"
#include "platform/threads.h"
#include "web/transfer_stop.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace te {

// Which threads have ended their bodies. Each thread holds a share, so a
// thread left running past the table never touches freed memory.
struct worker_threads::endings {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<bool, worker_thread_count> ended{};  // guarded by mutex

    // Marks slot `i` ended and wakes the waiter.
    void end(std::size_t i)
    {
        {
            const std::lock_guard hold(mutex);
            ended[i] = true;
        }
        changed.notify_all();
    }
};

worker_threads::~worker_threads()
{
    stop();
}

void worker_threads::start(bodies run)
{
    if (!m_endings)
        m_endings = std::make_shared<endings>();
    for (std::size_t i = 0; i < run.size(); ++i) {
        m_threads.emplace_back([name = worker_thread_names[i], body = std::move(run[i]),
                                stop = m_context.closing_token(), ends = m_endings, i] {
            // Marked ended also when the body throws.
            struct mark_ended {
                endings& ends;
                std::size_t slot;
                ~mark_ended() { ends.end(slot); }
            } const ended{*ends, i};
            platform::set_thread_name(name);
            const platform::signal_stack_scope crash_stack;  // a stack overflow here is recorded too
            // The run's closing stops the thread's transfers: stop() never
            // waits for a server.
            const transfer_stop_scope transfers(stop);
            if (body)
                body();
        });
        m_slots.push_back(i);
    }
}

void worker_threads::stop()
{
    if (m_threads.empty())
        return;
    m_context.begin_closing();
    m_context.events.exit.set();
    platform::join_all(m_threads);
    m_slots.clear();
}

std::size_t worker_threads::stop(std::chrono::milliseconds grace)
{
    if (m_threads.empty())
        return 0;
    m_context.begin_closing();
    m_context.events.exit.set();
    const auto deadline = std::chrono::steady_clock::now() + grace;
    std::array<bool, worker_thread_count> ended{};
    {
        std::unique_lock hold(m_endings->mutex);
        const auto all_ended = [this] {
            for (const std::size_t slot : m_slots)
                if (!m_endings->ended[slot])
                    return false;
            return true;
        };
        (void)m_endings->changed.wait_until(hold, deadline, all_ended);
        ended = m_endings->ended;
    }
    std::vector<std::thread> running;
    std::vector<std::size_t> running_slots;
    for (std::size_t k = 0; k < m_threads.size(); ++k) {
        if (ended[m_slots[k]]) {
            m_threads[k].join();  // its body has returned: at most a moment
            continue;
        }
        running.push_back(std::move(m_threads[k]));
        running_slots.push_back(m_slots[k]);
    }
    m_threads = std::move(running);
    m_slots = std::move(running_slots);
    return m_threads.size();
}

}  // namespace te
