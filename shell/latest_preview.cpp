// shell/latest_preview.cpp: the newest-only preview requests.
#include "shell/latest_preview.h"

#include <utility>

namespace te {

// Keeps one waiting slot that post overwrites before queueing a runner. If A, B and C are posted
// before the queue gets to them, the first runner runs C and the other two find the slot empty.
void latest_preview::post(request r)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(r);
        m_has_waiting = true;
    }
    m_queue.enqueue([this] { run_newest(); });
}

void latest_preview::run_newest()
{
    request taken;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_has_waiting)
            return;
        taken = std::move(m_waiting);
        m_waiting = nullptr;
        m_has_waiting = false;
    }
    // Runs outside the lock, so post is not held up by a long request and a request may itself
    // call post.
    taken(m_decoder);
}

}  // namespace te
