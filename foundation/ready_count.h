// foundation/ready_count.h: how many items of a sequence one thread has
// made ready for others to read, so that readers follow a writer through a
// large job instead of waiting for its end (the item index counting rows
// while the rows are still being stored).
//
// The count only rises; once closed it stays. Items below the count must
// not change any more, so readers use them without a lock. Any thread.
#pragma once

#include "foundation/no_copy.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace te {

class ready_count : public no_copy {
public:
    // Items [0, count) are ready; a lower count than before changes nothing.
    void publish(std::size_t count);

    // No more items will come; waiters return.
    void close();

    // Waits until more than `seen` items are ready, or the count is closed;
    // returns the ready count (`seen` or less once closed with no more).
    [[nodiscard]] std::size_t wait_beyond(std::size_t seen);

private:
    std::mutex m_mutex;
    std::condition_variable m_raised;
    std::size_t m_count = 0;
    bool m_closed = false;
};

// Closes a ready_count when the scope ends, however it ends, so that no
// reader waits for items a failed writer will never make.
class close_on_exit final : public no_copy {
public:
    explicit close_on_exit(ready_count& count) : m_count(count) {}
    ~close_on_exit() override { m_count.close(); }

private:
    ready_count& m_count;
};

}  // namespace te
