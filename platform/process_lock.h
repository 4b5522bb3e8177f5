// platform/process_lock.h: a lock that two processes of the program take on
// one lock file, so that only one of them does a given job at a time (the
// indexer's scan). It is an advisory `flock` held through its own open file
// description: a second lock object, in this process or another, does not
// get it while the first holds it. The kernel lets go when the holder exits,
// even by SIGKILL. One thread at a time per object.
#pragma once

#include <string>

namespace platform {

class process_lock final {
public:
    // A lock on `path` (created, mode 0600, when missing), not held yet.
    explicit process_lock(std::string path);
    // Lets go when held.
    ~process_lock();
    process_lock(const process_lock&) = delete;
    process_lock& operator=(const process_lock&) = delete;

    // Takes the lock, trying again every 50 ms for up to `timeout_ms`
    // (0: one try). True when held at the end (also when it already was);
    // false when another holder kept it or the file cannot be opened.
    [[nodiscard]] bool try_lock_for(int timeout_ms);

    // Lets go (nothing when not held).
    void unlock();

    bool is_held() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;  // open and locked while held
};

}  // namespace platform
