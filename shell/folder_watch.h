// shell/folder_watch.h: the change watch on the folders the main window
// shows (platform/folder_watcher.h, not recursive). A file created,
// deleted, renamed, touched or written in place in a watched folder calls
// `changed`; a watched folder that is deleted, moved away or unmounted is
// dropped from the watch and reported through `vanished` instead.
// User-interface thread only: the callbacks run from its event loop.
#pragma once

#include "foundation/folder_path.h"
#include "platform/folder_watcher.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <vector>

namespace te {

class folder_watch final : public QObject {
public:
    using changed_fn = std::function<void()>;
    using vanished_fn = std::function<void(const folder_path&)>;

    // A watch of nothing yet; neither callback may be empty. When the system
    // gives no watch (inotify's per-user limit) nothing is ever watched.
    folder_watch(changed_fn changed, vanished_fn vanished, QObject* parent = nullptr);

    // Watches exactly those of `folders` that exist as folders now (any
    // earlier watch ends). Returns how many are watched; a folder that
    // cannot be watched (gone, no permission, out of inotify watches) is
    // left out without a report.
    std::size_t watch(const std::vector<folder_path>& folders);

    // The folders watched now, in no particular order.
    std::vector<folder_path> watched() const;

private:
    void on_notices();

    changed_fn m_changed;
    vanished_fn m_vanished;
    platform::folder_watcher m_watcher;
    std::unique_ptr<QSocketNotifier> m_notifier;  // null without a watcher
};

}  // namespace te
