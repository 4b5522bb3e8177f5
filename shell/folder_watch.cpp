// shell/folder_watch.cpp: the shown folders' change watch.
#include "shell/folder_watch.h"

#include "foundation/error_log.h"

#include <exception>

namespace te {

namespace {

// Turns activity on the watcher's native handle into calls of the two callbacks. A socket notifier
// on that handle runs on_notices, which reads the pending notices, reports each gone folder by
// itself and folds the other changes of the batch into one call. Without a handle no notifier is
// made, so neither callback ever runs.
constexpr char changed_place[] = "void __thiscall folder_watch::on_directory_changed(const QString &)";

}  // namespace

folder_watch::folder_watch(changed_fn changed, vanished_fn vanished, QObject* parent)
    : QObject(parent), m_changed(std::move(changed)), m_vanished(std::move(vanished))
{
    if (m_watcher.native_handle() < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_watcher.native_handle(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &folder_watch::on_notices);
}

std::size_t folder_watch::watch(const std::vector<folder_path>& folders)
{
    // The old set goes first, so folders of an earlier call do not add to the count returned.
    m_watcher.clear();
    for (const folder_path& folder : folders)
        (void)m_watcher.watch(folder.str());  // one that cannot be watched is left out
    return m_watcher.watched().size();
}

std::vector<folder_path> folder_watch::watched() const
{
    std::vector<folder_path> out;
    for (const std::string& folder : m_watcher.watched())
        out.emplace_back(folder);
    return out;
}

void folder_watch::on_notices()
{
    try {
        bool changed = false;
        for (const platform::folder_notice& notice : m_watcher.read_notices()) {
            if (notice.change == platform::folder_change::gone)
                m_vanished(folder_path(notice.folder));
            else
                changed = true;
        }
        // Called after the loop: three writes and one gone folder read together give one
        // m_vanished call, then one m_changed call.
        if (changed)
            m_changed();
    } catch (const std::exception& error) {
        log_exception(changed_place, error);
    }
}

}  // namespace te
