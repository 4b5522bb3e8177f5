/*
 * Readers sleep until a writer's rising count passes what they have seen or is closed.
 */
#include "foundation/ready_count.h"

namespace te {

void ready_count::publish(std::size_t count)
{
    {
        const std::lock_guard hold(m_mutex);
        if (count <= m_count)
            return;
        m_count = count;
    }
    m_raised.notify_all();
}

void ready_count::close()
{
    {
        const std::lock_guard hold(m_mutex);
        m_closed = true;
    }
    m_raised.notify_all();
}

std::size_t ready_count::wait_beyond(std::size_t seen)
{
    std::unique_lock hold(m_mutex);
    // The condition is tested before sleeping, so an earlier publish or close is not missed.
    m_raised.wait(hold, [&] { return m_closed || m_count > seen; });
    return m_count;
}

}  // namespace te
