// catalogue/database.cpp: the metadata cache opened, its schema applied,
// closed, reset and compacted, and the causes of its failures.
#include "catalogue/database.h"

#include "catalogue/coalescing_vfs.h"
#include "catalogue/database_parts.h"
#include "catalogue/database_salvage.h"
#include "foundation/error_log.h"
#include "foundation/work_crew.h"
#include "platform/file_system.h"

#include <sqlite3.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <utility>

namespace te {

namespace {

const char schema_text[] =
#include "metadata_cache_schema.sql.inc"  // resources/metadata_cache_schema.sql, made at build time
    ;

// Every open of any database object goes one at a time.
std::recursive_mutex& open_mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Signals the database-ready event when the scope ends, however it ends.
class ready_on_exit final : public no_copy {
public:
    explicit ready_on_exit(platform::event& ready) : m_ready(ready) {}
    ~ready_on_exit() override { m_ready.set(); }

private:
    platform::event& m_ready;
};

}  // namespace

database::database(item_index_state& index, app_context& context, platform::write_fs_i& fs, const char* vfs)
    : m_index(index), m_context(context), m_fs(fs), m_vfs(vfs), m_load_helpers(work_crew::helpers_for(3))
{
}

database::~database()
{
    close();
}

void database::open(folder_path folder, std::string_view name)
{
    const ready_on_exit ready(m_context.events.database_ready);
    const std::lock_guard hold(open_mutex());
    m_path = file_path(folder, name, ".db");
    m_thumbnails_path = file_path();
    m_thumbnails_path = place_thumbnails();
    create();
}

void database::create()
{
    const scope_locked_inc running(m_context.jobs.running_jobs);
    m_open_failure.clear();
    const std::string path = m_path.str();
    const std::optional<std::uint64_t> size = m_path.name().empty() ? std::nullopt : size_of(path);
    const std::uint64_t log_size = size ? size_of(path + "-wal").value_or(0) : 0;
    const std::uint64_t thumbnails_log_size = size ? size_of(thumbnails_path().str() + "-wal").value_or(0) : 0;
    // A run that ended without closing the file leaves its log behind.
    m_check_pending = log_size > 0 || thumbnails_log_size > 0;
    // SQLite takes a file of 0 bytes for a new database; but such a file
    // where the cache was is one that lost everything.
    if (size == std::uint64_t{0} && log_size == 0) {
        const std::string aside = move_aside();
        if (!aside.empty()) {
            m_salvage_notice = emptied_salvage_summary(aside);
            log_line(m_salvage_notice);
        }
    }
    if (!open_connection()) {
        refresh_cache_size();
        return;
    }
    if (!apply_schema()) {
        if (!m_connection) {
            refresh_cache_size();
            return;  // a corrupt file that could not be kept: no database
        }
        const int failed = m_last_code;
        std::string cause = m_last_cause;
        close_connection();
        // Only once SQLite lets go of the file may it be opened again: a
        // close of another descriptor drops SQLite's locks on it.
        if (is_refusal(failed))
            cause = refusal_cause(m_last_system);
        m_open_failure = path + ": " + (cause.empty() ? "Failed to create database" : cause);
        // A file this open made and could not write (a full disk) is no
        // cache: a later start would take it for an empty one.
        if (!size && size_of(path) == std::uint64_t{0}) {
            (void)m_fs.unlink(path);
            (void)m_fs.unlink(path + "-wal");
            (void)m_fs.unlink(path + "-shm");
            remove_thumbnails_file();
        }
        refresh_cache_size();
        throw std::runtime_error(cause.empty() ? "Failed to create database" : "Failed to create database: " + cause);
    }
    load();
    refresh_cache_size();
}

bool database::open_connection()
{
    if (m_connection || m_path.name().empty())
        return m_connection != nullptr;
    // The log's many small writes go out gathered (catalogue/coalescing_vfs.h).
    const char* gathering = coalescing_vfs_name(m_vfs);
    sqlite3* connection = nullptr;
    const int rc = sqlite3_open_v2(m_path.str().c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   gathering ? gathering : m_vfs);
    if (rc != SQLITE_OK) {
        const int system = connection ? sqlite3_system_errno(connection) : 0;
        sqlite3_close(connection);
        const std::string cause = is_refusal(rc) ? refusal_cause(system) : std::string(sqlite3_errstr(rc));
        m_open_failure = m_path.str() + ": " + cause;
        return false;
    }
    // SQLite opens a file it may not write read-only, without a word; the
    // schema would then fail for a reason that is not the system's.
    if (sqlite3_db_readonly(connection, "main") == 1) {
        sqlite3_close(connection);
        m_open_failure = m_path.str() + ": " + refusal_cause(0);
        return false;
    }
    m_connection = connection;
    sqlite3_busy_timeout(m_connection, 1000);
    make_owner_only(m_path.str());
    return true;
}

// Runs the schema; a file that turns out to be no database, or a corrupt
// one, is moved aside and the schema runs on a new file. False when the
// schema still fails.
bool database::apply_schema()
{
    int rc = run_schema();
    if (rc == SQLITE_OK)
        return true;
    count_error(rc);
    if (!is_corruption(rc))
        return false;
    close_connection();
    const std::string aside = move_aside();
    if (!open_connection())
        return false;
    rc = run_schema();
    if (rc != SQLITE_OK) {
        count_error(rc);
        return false;
    }
    salvage(aside);
    return true;
}

int database::run_schema()
{
    const int rc = sqlite3_exec(m_connection, schema_text, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // A thumbnails' file that is no database, or a damaged one, is made
    // anew: its thumbnails are made again from the files when shown.
    const int attached = attach_thumbnails();
    if (!is_corruption(attached))
        return attached;
    remove_thumbnails_file();
    return attach_thumbnails();
}

void database::count_error(int rc)
{
    ++m_errors;
    m_last_code = rc;
    m_last_system = m_connection ? sqlite3_system_errno(m_connection) : 0;
    m_last_cause = cause_of(rc);
    if (is_corruption(rc))
        m_corrupt = true;
}

std::string database::cause_of(int rc) const
{
    const int primary = rc & 0xFF;
    if (primary == SQLITE_FULL)
        return platform::io_result{ENOSPC}.text();
    const bool from_system = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN;
    const int system = from_system && m_connection ? sqlite3_system_errno(m_connection) : 0;
    if (system != 0)
        return platform::io_result{system}.text();
    return sqlite3_errstr(rc);
}

bool database::is_refusal(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

std::string database::refusal_cause(int system)
{
    // SQLite retries a file it may not write read-only and keeps the
    // retry's error: ENOENT for one it could not make.
    if (system != 0 && system != ENOENT)
        return platform::io_result{system}.text();
    if (std::string found = why_not_writable(); !found.empty())
        return found;
    return system != 0 ? platform::io_result{system}.text() : "attempt to write a readonly database";
}

std::string database::why_not_writable()
{
    const std::string path = m_path.str();
    std::unique_ptr<platform::write_file_i> file;
    if (size_of(path)) {
        if (const platform::io_result opened = m_fs.open_existing(path, file); !opened)
            return opened.text();
        (void)file->close();
    }
    // SQLite makes its log and index beside the file.
    const std::string probe = path + "-probe";
    const platform::io_result made = m_fs.create_new(probe, 0600, file);
    if (made.error == EEXIST)
        return {};
    if (!made)
        return made.text();
    (void)file->close();
    (void)m_fs.unlink(probe);
    return {};
}

std::string database::write_failure() const
{
    return m_context.jobs.cache_write_failure.get();
}

void database::set_write_failure(std::string text)
{
    m_context.jobs.cache_write_failure.set(std::move(text));
}

void database::close_connection()
{
    for (auto& [sql, handle] : m_statements)
        if (sqlite3_finalize(handle) != SQLITE_OK)
            count_error();
    m_statements.clear();
    if (m_connection && sqlite3_close(m_connection) != SQLITE_OK)
        count_error();
    m_connection = nullptr;
}

void database::close()
{
    if (!m_connection)
        return;
    flush_writes();
    close_connection();
    m_strings.clear();
}

std::int32_t database::today() const
{
    const std::uint64_t now = m_now ? m_now() : date_t::now().value();
    return static_cast<std::int32_t>(now / date_t::ticks_per_day);
}

void database::refresh_cache_size()
{
    std::int64_t total = 0;
    for (const file_path& file : {m_path, thumbnails_path()}) {
        if (file.name().empty())
            continue;
        if (const auto info = platform::file_attributes_ex(file.str()))
            total += static_cast<std::int64_t>(info->size);
    }
    m_context.jobs.cache_size = total;
}

void database::reset()
{
    close();
    const std::string path = m_path.str();
    const platform::io_result deleted = m_fs.unlink(path);
    if (deleted.ok() || deleted.error == ENOENT) {
        (void)m_fs.unlink(path + "-wal");
        (void)m_fs.unlink(path + "-shm");
        remove_thumbnails_file();
        m_errors = 0;
        m_index.requeue_all();
    }
    const scope_locked_inc running(m_context.jobs.running_jobs);
    if (!open_connection())
        return;
    if (!apply_schema()) {
        close_connection();
        return;
    }
    // The index keeps its rows; only the texts of the file are read.
    const std::lock_guard hold(m_mutex);
    work_crew crew(m_load_helpers, "cache load");
    (void)load_strings(crew);
    refresh_cache_size();
}

void database::compact()
{
    execute("vacuum;");
    execute("vacuum thumbnails;");
    refresh_cache_size();
    close();
    create();
}

}  // namespace te
