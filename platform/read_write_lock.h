// platform/read_write_lock.h: a reader/writer lock that prefers writers: once
// a writer waits, new readers wait behind it, so a steady stream of readers
// (queries) cannot starve an update of the item index. Not recursive: a
// thread holding a guard must not take another guard of the same lock.
// It meets the standard SharedMutex requirements, so std::shared_lock works
// too. Any thread.
#pragma once

#include <pthread.h>

namespace platform {

class read_write_lock final {
public:
    read_write_lock();
    ~read_write_lock();
    read_write_lock(const read_write_lock&) = delete;
    read_write_lock& operator=(const read_write_lock&) = delete;

    // Exclusive hold: blocks until no reader or writer holds the lock.
    void lock();
    // True when the exclusive hold was taken without waiting.
    [[nodiscard]] bool try_lock();
    void unlock();

    // Shared hold: blocks while a writer holds or waits for the lock.
    void lock_shared();
    // True when a shared hold was taken without waiting (false while a
    // writer holds or waits).
    [[nodiscard]] bool try_lock_shared();
    void unlock_shared();

private:
    pthread_rwlock_t m_lock;
};

// Holds `lock` shared while it lives.
class thread_read_lock final {
public:
    explicit thread_read_lock(read_write_lock& lock) : m_lock(lock) { m_lock.lock_shared(); }
    ~thread_read_lock() { m_lock.unlock_shared(); }
    thread_read_lock(const thread_read_lock&) = delete;
    thread_read_lock& operator=(const thread_read_lock&) = delete;

private:
    read_write_lock& m_lock;
};

// Holds `lock` exclusively while it lives.
class thread_write_lock final {
public:
    explicit thread_write_lock(read_write_lock& lock) : m_lock(lock) { m_lock.lock(); }
    ~thread_write_lock() { m_lock.unlock(); }
    thread_write_lock(const thread_write_lock&) = delete;
    thread_write_lock& operator=(const thread_write_lock&) = delete;

private:
    read_write_lock& m_lock;
};

}  // namespace platform
