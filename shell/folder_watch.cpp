// shell/folder_watch.cpp: the shown folders' change watch.
#include "shell/folder_watch.h"

#include "foundation/error_log.h"

#include <exception>

namespace te {

namespace {

constexpr char changed_place[] = "void __thiscall folder_watch::on_directory_changed(const QString &)";

QString to_qt(const folder_path& folder)
{
    return QString::fromUtf8(folder.c_str());
}

}  // namespace

folder_watch::folder_watch(changed_fn changed, vanished_fn vanished, QObject* parent)
    : QObject(parent), m_changed(std::move(changed)), m_vanished(std::move(vanished))
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &folder_watch::on_directory_changed);
}

std::size_t folder_watch::watch(const std::vector<folder_path>& folders)
{
    if (const QStringList old = m_watcher.directories(); !old.isEmpty())
        m_watcher.removePaths(old);
    QStringList wanted;
    for (const folder_path& folder : folders) {
        if (folder.exists())
            wanted.append(to_qt(folder));
    }
    if (!wanted.isEmpty())
        m_watcher.addPaths(wanted);
    return static_cast<std::size_t>(m_watcher.directories().size());
}

std::vector<folder_path> folder_watch::watched() const
{
    std::vector<folder_path> out;
    for (const QString& path : m_watcher.directories())
        out.emplace_back(path.toUtf8().toStdString());
    return out;
}

void folder_watch::on_directory_changed(const QString& path)
{
    try {
        const folder_path folder(path.toUtf8().toStdString());
        if (folder.exists()) {
            m_changed();
            return;
        }
        m_watcher.removePath(path);  // inotify may have dropped it already
        m_vanished(folder);
    } catch (const std::exception& error) {
        log_exception(changed_place, error);
    }
}

}  // namespace te
