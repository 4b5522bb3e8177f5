// platform/event.cpp: events on non-blocking eventfds. Waiting is a poll for
// "readable"; taking an automatic event is a read, which only one of several
// woken threads wins (the others see EAGAIN and wait again).
#include "platform/event.h"

#include "platform/file_system.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Reads the counter, clearing it; false when it was 0.
bool drain(int fd)
{
    std::uint64_t count = 0;
    for (;;) {
        if (::read(fd, &count, sizeof count) == sizeof count)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// True when the descriptor polls readable right now.
bool is_readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

// Milliseconds left until `deadline`, or -1 for no deadline.
int remaining_ms(const std::chrono::steady_clock::time_point* deadline)
{
    if (!deadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        *deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

event::event(reset_mode mode) : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_mode(mode)
{
    if (m_fd < 0)
        throw std::runtime_error(last_error_text(errno));
}

event::~event()
{
    ::close(m_fd);
}

void event::set()
{
    const std::uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void event::reset()
{
    drain(m_fd);
}

bool event::try_wait()
{
    return m_mode == reset_mode::automatic ? drain(m_fd) : is_readable(m_fd);
}

void event::wait()
{
    event* self = this;
    wait_any(std::span<event* const>(&self, 1));
}

int wait_any(std::span<event* const> events, int timeout_ms)
{
    if (events.empty())
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto* deadline_ptr = timeout_ms < 0 ? nullptr : &deadline;
    std::vector<pollfd> entries;
    for (event* e : events)
        entries.push_back({e->native_handle(), POLLIN, 0});
    for (;;) {
        const int ready =
            ::poll(entries.data(), static_cast<nfds_t>(entries.size()), remaining_ms(deadline_ptr));
        if (ready < 0 && errno != EINTR)
            return -1;
        for (std::size_t i = 0; ready > 0 && i < entries.size(); ++i) {
            if ((entries[i].revents & POLLIN) && events[i]->try_wait())
                return static_cast<int>(i);
        }
        if (ready == 0 && remaining_ms(deadline_ptr) == 0)
            return -1;
    }
}

}  // namespace platform

