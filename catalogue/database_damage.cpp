// catalogue/database_damage.cpp: a damaged metadata cache moved aside and
// made anew with what can still be read of it, wherever the damage shows.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"
#include "catalogue/database_salvage.h"
#include "foundation/error_log.h"
#include "foundation/work_crew.h"

#include <sqlite3.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <utility>

namespace te {

std::string database::move_aside()
{
    const std::string path = m_path.str();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside = path + ".corrupt" + (attempt > 1 ? "-" + std::to_string(attempt) : "");
        const platform::io_result moved = m_fs.rename_no_replace(path, aside);
        if (moved.error == EEXIST)
            continue;
        if (!moved.ok()) {
            count_error();
            m_open_failure = path + " is damaged and could not be moved aside: " + moved.text();
            m_path = file_path();  // nothing is opened over a file that could not be kept
            return {};
        }
        // The log belongs to the old file and goes with it; the log's
        // shared-memory index is rebuilt from the log, so it can go.
        (void)m_fs.rename_no_replace(path + "-wal", aside + "-wal");
        (void)m_fs.unlink(path + "-shm");
        // The thumbnails belong to the old file's rows (and may be what
        // is damaged): they are made again when shown.
        remove_thumbnails_file();
        m_corrupt = false;  // the damage went with the file
        m_check_pending = false;
        return aside;
    }
    count_error();
    m_open_failure = path + " is damaged and could not be moved aside: " + platform::io_result{EEXIST}.text();
    m_path = file_path();
    return {};
}

void database::salvage(const std::string& aside)
{
    if (aside.empty() || !m_connection)
        return;
    // Reading the kept file makes SQLite's log and its index beside it; the
    // kept copy stays one file (with the log it came with, if that holds
    // anything).
    const bool came_with_log = size_of(aside + "-wal").value_or(0) > 0;
    m_salvage_notice = salvage_summary(salvage_rows(m_connection, aside), aside);
    if (!came_with_log)
        (void)m_fs.unlink(aside + "-wal");
    (void)m_fs.unlink(aside + "-shm");
    log_line(m_salvage_notice);
}

std::string database::take_salvage_notice()
{
    return std::exchange(m_salvage_notice, std::string());
}

void database::recover()
{
    if (!m_connection)
        return;
    if (remake_damaged_thumbnails())
        return;
    log_line("The metadata cache " + file_for_log(m_path.str()) + " turned out damaged (" + m_last_cause + ")");
    close_connection();
    m_strings.clear();
    const std::string aside = move_aside();
    if (!open_connection())
        return;
    if (!apply_schema()) {
        close_connection();
        return;
    }
    salvage(aside);
    {
        const std::lock_guard hold(m_mutex);
        work_crew crew(m_load_helpers, "cache load");
        (void)load_strings(crew);
    }
    // Rows the damaged file lost are written again from the index; its
    // thumbnails are made again when they are shown.
    m_index.requeue_all();
    m_context.events.database_maintenance.set();
    refresh_cache_size();
}

void database::check_after_unclean_exit()
{
    if (!m_check_pending)
        return;
    m_check_pending = false;
    const operation running(*this);
    if (!m_connection)
        return;
    statement check(*this, "pragma quick_check");
    std::string first;
    if (check.step())
        first = check.column_text(0);
    if (m_corrupt || first == "ok")
        return;  // a corruption result: the operation's end recovers
    m_last_cause = first;
    m_corrupt = true;
}

}  // namespace te
