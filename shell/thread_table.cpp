// shell/thread_table.cpp: starting and joining the worker threads.
#include "shell/thread_table.h"

#include "platform/crash_signals.h"
#include "platform/threads.h"
#include "web/transfer_stop.h"

#include <utility>

namespace te {

worker_threads::~worker_threads()
{
    stop();
}

void worker_threads::start(bodies run)
{
    for (std::size_t i = 0; i < run.size(); ++i) {
        m_threads.emplace_back([name = worker_thread_names[i], body = std::move(run[i]),
                                stop = m_context.closing_token()] {
            platform::set_thread_name(name);
            const platform::signal_stack_scope crash_stack;  // a stack overflow here is recorded too
            // The run's closing stops the thread's transfers: stop() never
            // waits for a server.
            const transfer_stop_scope transfers(stop);
            if (body)
                body();
        });
    }
}

void worker_threads::stop()
{
    if (m_threads.empty())
        return;
    m_context.begin_closing();
    m_context.events.exit.set();
    platform::join_all(m_threads);
}

}  // namespace te
