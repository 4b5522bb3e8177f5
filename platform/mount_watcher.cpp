// platform/mount_watcher.cpp: the urgent event of /proc/self/mountinfo.
#include "platform/mount_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// Keeps the kernel's mount table open only to poll it for urgent events; its text isn't read. A
// failed open leaves -1, and changed() then returns false without waiting.
mount_watcher::mount_watcher() : m_fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

mount_watcher::~mount_watcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool mount_watcher::changed(int timeout_ms)
{
    if (m_fd < 0)
        return false;
    pollfd watched{m_fd, POLLPRI, 0};
    int ready = 0;
    do
        ready = ::poll(&watched, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    // Other events, such as POLLERR alone, don't count as a change.
    return ready > 0 && (watched.revents & POLLPRI) != 0;
}

}  // namespace platform
