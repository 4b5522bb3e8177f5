// platform/folder_watcher.h: change notices for a few folders, from inotify,
// not recursive. A folder reports "changed" when an entry in it is created,
// deleted, renamed in or out, has its attributes changed, or is closed after
// a write (a file rewritten in place, which the folder's own times do not
// show); it reports "gone" when the folder itself is deleted, moved away or
// unmounted, after which it is no longer watched. Events are read without
// blocking from a descriptor that polls readable while some wait, so a
// caller's event loop can watch it. One thread at a time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

enum class folder_change { changed, gone };

struct folder_notice {
    std::string folder;  // as passed to watch()
    folder_change change = folder_change::changed;
};

class folder_watcher final {
public:
    // An inotify instance watching nothing. When the system gives none (the
    // per-user limit), a watcher that watches nothing: watch() is false.
    folder_watcher();
    ~folder_watcher();
    folder_watcher(const folder_watcher&) = delete;
    folder_watcher& operator=(const folder_watcher&) = delete;

    // Starts watching `folder` (an absolute path). False, and nothing
    // watched, when it is not a folder or cannot be watched (no permission,
    // out of watches); watching a watched folder again is true.
    [[nodiscard]] bool watch(const std::string& folder);

    // Stops watching every folder.
    void clear();

    // The folders watched now, in no particular order.
    std::vector<std::string> watched() const;

    // The descriptor to poll for readability; -1 when there is none.
    int native_handle() const { return m_fd; }

    // Every notice waiting now, at most one per folder and kind, in the
    // order first seen; empty when none waits. A lost-events overflow
    // reports every watched folder as changed. A gone folder is dropped from
    // the watch before it is reported.
    std::vector<folder_notice> read_notices();

private:
    void forget(int descriptor);

    int m_fd;
    std::unordered_map<int, std::string> m_folders;  // watch descriptor -> folder
};

}  // namespace platform
