// platform/folder_watcher.cpp: folder change notices from inotify.
#include "platform/folder_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

// Entries created, deleted, renamed in or out, attributes changed, files
// closed after writing; the folder itself deleted, moved or unmounted.
constexpr std::uint32_t watch_mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                     IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;
// Events after which the watched path no longer leads to the folder; read_notices drops the watch
// on them.
constexpr std::uint32_t gone_mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

void add_once(std::vector<folder_notice>& notices, const std::string& folder, folder_change change)
{
    // Folder and kind must both match, so one batch may hold a changed and a gone notice for the
    // same folder.
    const bool seen = std::any_of(notices.begin(), notices.end(), [&](const folder_notice& n) {
        return n.folder == folder && n.change == change;
    });
    if (!seen)
        notices.push_back({folder, change});
}

}  // namespace

// Non-blocking, so that read_notices can read until the queue is empty without waiting. If this
// fails, the negative descriptor makes watch return false.
folder_watcher::folder_watcher() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

folder_watcher::~folder_watcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool folder_watcher::watch(const std::string& folder)
{
    if (m_fd < 0)
        return false;
    const int descriptor = ::inotify_add_watch(m_fd, folder.c_str(), watch_mask);
    if (descriptor < 0)
        return false;
    // inotify returns the same descriptor for a folder already watched, so a repeated call
    // replaces the entry instead of adding one.
    m_folders[descriptor] = folder;
    return true;
}

// The inotify descriptor stays open for new watches; events still queued for the old ones find no
// entry in m_folders and are skipped.
void folder_watcher::clear()
{
    for (const auto& [descriptor, folder] : m_folders)
        (void)::inotify_rm_watch(m_fd, descriptor);
    m_folders.clear();
}

std::vector<std::string> folder_watcher::watched() const
{
    std::vector<std::string> out;
    out.reserve(m_folders.size());
    for (const auto& [descriptor, folder] : m_folders)
        out.push_back(folder);
    return out;
}

// A moved folder would keep its watch under a stale path, so the watch is removed explicitly.
void folder_watcher::forget(int descriptor)
{
    (void)::inotify_rm_watch(m_fd, descriptor);  // the kernel may have dropped it already
    m_folders.erase(descriptor);
}

std::vector<folder_notice> folder_watcher::read_notices()
{
    std::vector<folder_notice> notices;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;  // EAGAIN: nothing more waits
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A name of len bytes follows each fixed header. Advancing here, before any continue,
            // keeps the loop moving.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflow event belongs to no watch, so it is handled before the lookup. Events
            // were lost, so every watched folder is reported as changed.
            if (event->mask & IN_Q_OVERFLOW) {
                for (const auto& [descriptor, folder] : m_folders)
                    add_once(notices, folder, folder_change::changed);
                continue;
            }
            const auto found = m_folders.find(event->wd);
            if (found == m_folders.end())
                continue;  // a watch already dropped (IN_IGNORED and late events)
            if (event->mask & gone_mask) {
                // Copied because forget erases the map entry that holds the string.
                const std::string folder = found->second;
                forget(event->wd);
                add_once(notices, folder, folder_change::gone);
                continue;
            }
            add_once(notices, found->second, folder_change::changed);
        }
    }
    return notices;
}

}  // namespace platform
