// platform/event.h: wake-up signals between threads, on eventfd, so that a
// thread can wait on several at once (poll) and the user-interface loop can
// watch them with socket notifiers.
// An automatic event is cleared by the one wait that sees it: one set wakes
// one waiter, and several sets before a wait count once. A manual
// (latched) event stays set for every waiter until reset; the exit and
// database-ready events are latched because many threads wait on them.
// Any thread may set, reset or wait.
#pragma once

#include <span>

namespace platform {

enum class reset_mode { automatic, manual };

class event final {
public:
    // A cleared event. Throws std::runtime_error with the system's text when
    // no eventfd can be made.
    explicit event(reset_mode mode = reset_mode::automatic);
    ~event();
    event(const event&) = delete;
    event& operator=(const event&) = delete;

    // Signals the event.
    void set();
    // Clears the event.
    void reset();
    // Without blocking: true when the event is set. An automatic event is
    // cleared by a true answer.
    [[nodiscard]] bool try_wait();
    // Blocks until the event is set (and clears an automatic event).
    void wait();

    // The file descriptor that polls readable while the event is set.
    int native_handle() const { return m_fd; }
    reset_mode mode() const { return m_mode; }

private:
    int m_fd;
    reset_mode m_mode;
};

// Blocks until one of `events` is set, or `timeout_ms` passed (a negative
// timeout waits for ever). Returns the index of the set event with the
// lowest index, which is cleared when automatic and is the only one taken;
// -1 on time-out or when `events` is empty.
int wait_any(std::span<event* const> events, int timeout_ms = -1);

}  // namespace platform
