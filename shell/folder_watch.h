// shell/folder_watch.h: the change watch on the folders the main window
// shows (inotify through QFileSystemWatcher, not recursive). A file
// created, deleted, renamed or touched in a watched folder calls `changed`;
// a watched folder that disappears is dropped from the watch and reported
// through `vanished` instead. Writes into an existing file that do not
// change its attributes are not seen (inotify reports them on the file,
// not on its folder). User-interface thread only: the callbacks run from
// its event loop.
#pragma once

#include "foundation/folder_path.h"

#include <QFileSystemWatcher>
#include <QObject>

#include <functional>
#include <vector>

namespace te {

class folder_watch final : public QObject {
public:
    using changed_fn = std::function<void()>;
    using vanished_fn = std::function<void(const folder_path&)>;

    // A watch of nothing yet; neither callback may be empty.
    folder_watch(changed_fn changed, vanished_fn vanished, QObject* parent = nullptr);

    // Watches exactly those of `folders` that exist as folders now (any
    // earlier watch ends). Returns how many are watched; a folder that
    // cannot be watched (gone, no permission, out of inotify watches) is
    // left out without a report.
    std::size_t watch(const std::vector<folder_path>& folders);

    // The folders watched now, in no particular order.
    std::vector<folder_path> watched() const;

private:
    void on_directory_changed(const QString& path);

    changed_fn m_changed;
    vanished_fn m_vanished;
    QFileSystemWatcher m_watcher;
};

}  // namespace te
