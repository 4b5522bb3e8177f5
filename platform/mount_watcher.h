// platform/mount_watcher.h: hears the mount table change: a drive plugged
// in and mounted, a volume unmounted or remounted. The kernel marks
// /proc/self/mountinfo as having an urgent event (POLLPRI) once after each
// change of the process's mount table; polling for it reports the change
// and clears it. Without the file (no /proc) nothing is ever heard.
// One thread at a time.
#pragma once

namespace platform {

class mount_watcher final {
public:
    // Watches the mount table of this process from now on.
    mount_watcher();
    ~mount_watcher();
    mount_watcher(const mount_watcher&) = delete;
    mount_watcher& operator=(const mount_watcher&) = delete;

    // The descriptor an event loop waits on for its urgent event (POLLPRI,
    // Qt's exception notifier); -1 when nothing is watched. A wait that
    // reports the event clears it.
    int handle() const { return m_fd; }

    // Waits up to `timeout_ms` (0: not at all) for a change since the last
    // one reported; true when there was one (and it is cleared).
    bool changed(int timeout_ms = 0);

private:
    int m_fd = -1;
};

}  // namespace platform
