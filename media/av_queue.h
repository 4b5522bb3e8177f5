// media/av_queue.h: a locked first-in first-out queue of packets or frames,
// how the reading thread and the decoding threads hand them to each other.
// Items are moved in and out, never copied. push and pop never wait: an
// empty queue gives no item and the caller decides when to look again. The
// mutex is recursive and public, so a caller may hold it around clear() and
// the push of a flush marker. Any thread.
#pragma once

#include "foundation/no_copy.h"
#include "media/av_packet.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <type_traits>

namespace te {

template <typename T>
class av_queue : public te::no_copy {
public:
    // A packet queue is hungry while it holds fewer packets than this.
    static constexpr std::size_t hungry_below = 8;

    // Appends `item` at the back.
    void push(T&& item)
    {
        const std::lock_guard hold(lock);
        m_items.push_back(std::move(item));
    }

    // The front item, moved out and removed; none when the queue is empty.
    [[nodiscard]] std::optional<T> pop()
    {
        const std::lock_guard hold(lock);
        if (m_items.empty())
            return std::nullopt;
        std::optional<T> front{std::move(m_items.front())};
        m_items.pop_front();
        return front;
    }

    // Releases every item.
    void clear()
    {
        const std::lock_guard hold(lock);
        m_items.clear();
    }

    std::size_t size() const
    {
        const std::lock_guard hold(lock);
        return m_items.size();
    }

    bool empty() const { return size() == 0; }

    // True while fewer than hungry_below items are queued.
    bool hungry() const { return size() < hungry_below; }

    // True when the front packet is a flush marker.
    bool front_is_flush() const
        requires std::is_same_v<T, av_packet>
    {
        const std::lock_guard hold(lock);
        return !m_items.empty() && m_items.front().kind == av_packet::kind_flush;
    }

    mutable std::recursive_mutex lock;

private:
    std::deque<T> m_items;
};

}  // namespace te
