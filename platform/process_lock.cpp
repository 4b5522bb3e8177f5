// platform/process_lock.cpp: flock on a lock file.
#include "platform/process_lock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// The lock is held exactly while m_fd is open: try_lock_for stores the descriptor only once flock
// has succeeded, and unlock, which the destructor also calls, closes and clears it.
constexpr int retry_ms = 50;

}  // namespace

process_lock::process_lock(std::string path) : m_path(std::move(path)) {}

process_lock::~process_lock()
{
    unlock();
}

bool process_lock::try_lock_for(int timeout_ms)
{
    if (m_fd >= 0)
        return true;
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, and the lock with
    // it.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // With timeout_ms 120 the tries come at waited 0, 50, 100 and 150.
    for (int waited = 0;; waited += retry_ms) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= timeout_ms)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(retry_ms));
    }
    ::close(fd);
    return false;
}

void process_lock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
