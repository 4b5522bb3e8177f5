#include "catalogue/database.h"

#include "catalogue/coalescing_vfs.h"
#include "catalogue/database_salvage.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/index_row_loader.h"
#include "catalogue/item_set.h"
#include "catalogue/stored_row_batch.h"
#include "foundation/error_log.h"
#include "foundation/item_selector.h"
#include "foundation/ready_count.h"
#include "foundation/work_crew.h"
#include "platform/file_system.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace te {

namespace {

const char schema_text[] =
#include "metadata_cache_schema.sql.inc"  // resources/metadata_cache_schema.sql, made at build time
    ;

constexpr std::size_t record_size = 6;
constexpr int max_thumbnail_folders = 100;

constexpr char insert_string_sql[] = "insert into strings (name) values (?)";
constexpr char insert_properties_sql[] =
    "insert or replace into item_properties (name, modified, size, properties, hash, last_indexed) values (?, ?, ?, "
    "?, ?, ?)";
// The thumbnails' own file, attached as "thumbnails": the cache's table of
// thumbnails over pages of 16 KB, so that a thumbnail of some 50 KB takes 4
// pages (in the log, and in each checkpoint's copy) where the cache's 2 KB
// pages take 25. The cache's own table keeps what an older version stored
// there; it is read when the thumbnails' file lacks a key.
constexpr char thumbnail_schema[] =
    "PRAGMA thumbnails.page_size = 16384; PRAGMA thumbnails.journal_mode = WAL; "
    "PRAGMA thumbnails.synchronous = FULL; "
    "CREATE TABLE IF NOT EXISTS thumbnails.item_thumbnails (name TEXT NOT NULL, modified INTEGER64 NOT NULL, "
    "size INTEGER64  NOT NULL, bitmap BLOB NULL, CONSTRAINT pk_item_thumbnails PRIMARY KEY (name, modified, size));";
constexpr char insert_thumbnail_sql[] =
    "insert or replace into thumbnails.item_thumbnails (name, modified, size, bitmap) values (?, ?, ?, ?)";
constexpr char select_thumbnail_sql[] =
    "select bitmap from thumbnails.item_thumbnails where name=?1 AND modified=?2 AND size=?3 "
    "union all select bitmap from main.item_thumbnails where name=?1 AND modified=?2 AND size=?3 limit 1";
constexpr char touch_row_sql[] =
    "update item_properties set last_indexed = ? where name=? and modified=? and size=?";
constexpr char delete_row_sql[] = "DELETE FROM item_properties where name=? AND modified=? AND size=?";
constexpr char delete_old_rows_sql[] = "DELETE FROM item_properties where last_indexed < ?";
constexpr char delete_old_answers_sql[] = "DELETE FROM web_service_cache where created_date < ?";
constexpr char delete_zero_flags_sql[] = "DELETE FROM item_flags where flag = 0";
constexpr char delete_orphan_thumbnails_sql[] =
    "DELETE FROM main.item_thumbnails AS t WHERE NOT EXISTS (SELECT 1 FROM main.item_properties AS p WHERE "
    "p.name = t.name AND p.modified = t.modified AND p.size = t.size); "
    "DELETE FROM thumbnails.item_thumbnails AS t WHERE NOT EXISTS (SELECT 1 FROM main.item_properties AS p WHERE "
    "p.name = t.name AND p.modified = t.modified AND p.size = t.size);";
constexpr char select_answer_sql[] = "select value from web_service_cache where key=?";
constexpr char insert_answer_sql[] =
    "insert or replace into web_service_cache (key, value, created_date) values (?, ?, ?)";
constexpr char select_flags_sql[] = "select path, flag from item_flags";
constexpr char select_flag_sql[] = "select flag from item_flags where path=?";
constexpr char insert_flag_sql[] = "insert or replace into item_flags (path, flag) values (?, ?)";

// Every open of any database object goes one at a time.
std::recursive_mutex& open_mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::uint32_t read_le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void write_le(std::uint8_t* p, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool is_stored_type(prop::value_type type)
{
    const auto t = static_cast<int>(type);
    return t >= 1 && t <= 8 && type != prop::value_type::none;
}

bool is_corruption(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// ---- Stored formats.

void string_table::add(std::uint32_t id, str::cached text)
{
    // Dense while ids stay within twice the texts held: a crafted id far
    // away must not make the vector huge.
    if (id < m_dense.size() || id <= 2 * m_dense.size() + 1024) {
        if (id >= m_dense.size()) {
            m_dense.resize(std::size_t{id} + 1);
            m_present.resize(std::size_t{id} + 1);
        }
        m_dense[id] = text;
        m_present[id] = true;
    } else {
        m_sparse[id] = text;
    }
    if (m_ids_built)
        m_ids.try_emplace(text, id);
}

void string_table::erase(std::uint32_t id)
{
    const str::cached* text = text_of(id);
    if (text == nullptr)
        return;
    if (const auto found = m_ids.find(*text); found != m_ids.end() && found->second == id)
        m_ids.erase(found);
    if (id < m_dense.size()) {
        m_dense[id] = str::cached();
        m_present[id] = false;
    } else {
        m_sparse.erase(id);
    }
}

void string_table::clear()
{
    m_dense.clear();
    m_present.clear();
    m_sparse.clear();
    m_ids.clear();
    m_ids_built = false;
}

const str::cached* string_table::text_of(std::uint32_t id) const
{
    if (id < m_dense.size())
        return m_present[id] ? &m_dense[id] : nullptr;
    const auto found = m_sparse.find(id);
    return found == m_sparse.end() ? nullptr : &found->second;
}

std::uint32_t string_table::id_of(str::cached text)
{
    if (!m_ids_built) {
        m_ids.reserve(m_dense.size() + m_sparse.size());
        for (std::size_t id = 0; id < m_dense.size(); ++id)
            if (m_present[id])
                m_ids.try_emplace(m_dense[id], static_cast<std::uint32_t>(id));
        for (const auto& [id, stored] : m_sparse)
            m_ids.try_emplace(stored, id);
        m_ids_built = true;
    }
    const auto found = m_ids.find(text);
    return found == m_ids.end() ? 0 : found->second;
}

std::optional<prop::set> decode_properties(std::span<const std::uint8_t> bytes, const string_table& strings)
{
    if (bytes.size() % record_size != 0)
        return std::nullopt;
    // One scratch vector per thread: loading decodes every stored row.
    thread_local std::vector<prop::key_val> entries;
    entries.clear();
    entries.reserve(bytes.size() / record_size);
    bool in_order = true;
    for (std::size_t at = 0; at < bytes.size(); at += record_size) {
        const std::uint16_t code = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        const prop::key* k = prop::keys_by_code(code);
        if (k == prop::null || !is_stored_type(k->type))
            return std::nullopt;
        const std::uint32_t raw = read_le32(bytes.data() + at + 2);
        if (k->type != prop::value_type::text) {
            entries.push_back(prop::key_val::of_uint(k, raw));
        } else if (raw == 0) {
            entries.push_back(prop::key_val::of_text(k, str::cached()));
        } else {
            const str::cached* text = strings.text_of(raw);
            if (text == nullptr)
                return std::nullopt;
            entries.push_back(prop::key_val::of_text(k, *text));
        }
        if (entries.size() > 1) {
            const prop::key* before = entries[entries.size() - 2].key;
            in_order = in_order && (before->code < k->code || (before == k && k->is_multi_valued()));
        }
    }
    prop::set out;
    if (in_order) {
        out.assign(entries.begin(), entries.end());
        return out;
    }
    for (const prop::key_val& e : entries)
        out.insert(e);
    return out;
}

std::optional<image_signature> decode_signature(std::span<const std::uint8_t> bytes)
{
    image_signature signature;
    if (bytes.empty())
        return signature;
    if (bytes.size() != signature.bytes.size())
        return std::nullopt;
    std::memcpy(signature.bytes.data(), bytes.data(), bytes.size());
    return signature;
}

// ---- Statements.

database::statement::statement(database& db, const char* sql) : m_db(db), m_handle(db.prepare(sql)) {}

database::statement::~statement()
{
    reset();
}

void database::statement::reset()
{
    if (!m_handle)
        return;
    if (const int rc = sqlite3_reset(m_handle); rc != SQLITE_OK)
        m_db.count_error(rc);
    if (const int rc = sqlite3_clear_bindings(m_handle); rc != SQLITE_OK)
        m_db.count_error(rc);
}

void database::statement::bind_text(int index, const char* text)
{
    if (!m_handle)
        return;
    if (const int rc = sqlite3_bind_text(m_handle, index, text ? text : "", -1, SQLITE_STATIC); rc != SQLITE_OK)
        m_db.count_error(rc);
}

void database::statement::bind_int(int index, std::int32_t value)
{
    if (!m_handle)
        return;
    if (const int rc = sqlite3_bind_int(m_handle, index, value); rc != SQLITE_OK)
        m_db.count_error(rc);
}

void database::statement::bind_int64(int index, std::int64_t value)
{
    if (!m_handle)
        return;
    if (const int rc = sqlite3_bind_int64(m_handle, index, value); rc != SQLITE_OK)
        m_db.count_error(rc);
}

void database::statement::bind_blob(int index, const void* bytes, std::size_t size)
{
    if (!m_handle)
        return;
    const int rc = bytes ? sqlite3_bind_blob64(m_handle, index, bytes, size, SQLITE_STATIC)
                         : sqlite3_bind_null(m_handle, index);
    if (rc != SQLITE_OK)
        m_db.count_error(rc);
}

void database::statement::bind_null(int index)
{
    if (!m_handle)
        return;
    if (const int rc = sqlite3_bind_null(m_handle, index); rc != SQLITE_OK)
        m_db.count_error(rc);
}

bool database::statement::step()
{
    if (!m_handle)
        return false;
    m_result = sqlite3_step(m_handle);
    if (m_result == SQLITE_ROW)
        return true;
    if (m_result != SQLITE_DONE)
        m_db.count_error(m_result);
    return false;
}

bool database::statement::run()
{
    while (step()) {
    }
    return m_result == SQLITE_DONE;
}

std::int32_t database::statement::column_int(int index) const
{
    return m_handle ? sqlite3_column_int(m_handle, index) : 0;
}

std::int64_t database::statement::column_int64(int index) const
{
    return m_handle ? sqlite3_column_int64(m_handle, index) : 0;
}

const char* database::statement::column_text(int index) const
{
    const unsigned char* text = m_handle ? sqlite3_column_text(m_handle, index) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::span<const std::uint8_t> database::statement::column_blob(int index) const
{
    if (!m_handle)
        return {};
    const void* bytes = sqlite3_column_blob(m_handle, index);
    const int size = sqlite3_column_bytes(m_handle, index);
    if (!bytes || size <= 0)
        return {};
    return {static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)};
}

sqlite3_stmt* database::prepare(const char* sql)
{
    if (!m_connection)
        return nullptr;
    if (const auto found = m_statements.find(sql); found != m_statements.end())
        return found->second;
    sqlite3_stmt* handle = nullptr;
    if (const int rc = sqlite3_prepare_v2(m_connection, sql, -1, &handle, nullptr); rc != SQLITE_OK || !handle) {
        count_error(rc);
        sqlite3_finalize(handle);
        return nullptr;
    }
    m_statements.emplace(sql, handle);
    return handle;
}

// ---- Opening and closing.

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

file_path database::thumbnails_path() const
{
    if (m_path.name().empty())
        return {};
    if (!m_thumbnails_path.name().empty())
        return m_thumbnails_path;
    const std::string name = m_path.name().c_str();
    const std::string stem = name.size() > 3 && name.ends_with(".db") ? name.substr(0, name.size() - 3) : name;
    return file_path(m_path.folder(), stem + "_thumbnails.db");
}

void database::remove_thumbnails_file()
{
    const std::string path = thumbnails_path().str();
    if (path.empty())
        return;
    for (const char* suffix : {"", "-wal", "-shm"})
        (void)m_fs.unlink(path + suffix);
}

namespace {

// The size of the file `path`; none when it does not exist or cannot be read.
std::optional<std::uint64_t> size_of(const std::string& path)
{
    platform::file_info info;
    if (!platform::file_attributes_ex(path, info))
        return std::nullopt;
    return info.size;
}

}  // namespace

namespace {

// Folds the write-ahead log of the database file `path` into it (its last
// connection's close does); true when no log is left.
bool fold_log(const std::string& path)
{
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        (void)sqlite3_exec(connection, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) != 0;
}

}  // namespace

file_path database::place_thumbnails()
{
    const file_path beside = thumbnails_path();
    if (beside.name().empty() || m_thumbnails_folder.is_empty() || m_thumbnails_folder == m_path.folder())
        return beside;
    const file_path wanted(m_thumbnails_folder, beside.name().c_str());
    (void)m_fs.make_folder(m_thumbnails_folder.str(), 0700);  // made by now, or the move tells why not
    const std::string from = beside.str();
    if (!size_of(from))
        return wanted;
    if (size_of(wanted.str())) {
        // A move cut short after its copy was in place: the copy is whole.
        for (const char* suffix : {"", "-wal", "-shm"})
            (void)m_fs.unlink(from + suffix);
        return wanted;
    }
    if (size_of(from + "-wal") && !fold_log(from)) {
        log_line("The thumbnails " + file_for_log(from) + " stay beside the cache: their log could not be folded in");
        return beside;
    }
    (void)m_fs.unlink(from + "-shm");
    if (const platform::io_result moved = m_fs.move_no_replace(from, wanted.str()); !moved) {
        log_line("The thumbnails " + file_for_log(from) + " could not be moved to " + file_for_log(wanted.str()) + ": "
                 + moved.text());
        return beside;
    }
    return wanted;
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

namespace {

// The cache tells what the user keeps and looks at: its file and SQLite's
// files beside it (which take the file's mode when made) are for their
// owner only, also when an earlier version left them readable.
void make_owner_only(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 0077) != 0)
            (void)::chmod(file.c_str(), 0600);
    }
}

}  // namespace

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

int database::attach_thumbnails()
{
    sqlite3_stmt* attach = nullptr;
    int rc = sqlite3_prepare_v2(m_connection, "ATTACH DATABASE ? AS thumbnails", -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        const std::string path = thumbnails_path().str();
        sqlite3_bind_text(attach, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK)
        return rc;
    // A file that is no database shows at its first use.
    rc = sqlite3_exec(m_connection, thumbnail_schema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        (void)sqlite3_exec(m_connection, "DETACH DATABASE thumbnails", nullptr, nullptr, nullptr);
    else
        make_owner_only(thumbnails_path().str());
    return rc;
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

class database::operation final : public no_copy {
public:
    explicit operation(database& db) : m_db(db) { ++m_db.m_depth; }
    ~operation() override
    {
        if (--m_db.m_depth != 0 || !m_db.m_corrupt)
            return;
        try {
            m_db.recover();
        } catch (const std::exception& error) {
            log_exception("void __thiscall te::database::recover(void)", error);
        }
    }

private:
    database& m_db;
};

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

bool database::remake_damaged_thumbnails()
{
    const auto sound = [this](const char* check) {
        statement quick(*this, check);
        return quick.step() && std::string(quick.column_text(0)) == "ok";
    };
    if (sound("pragma thumbnails.quick_check") || !sound("pragma main.quick_check"))
        return false;
    log_line("The thumbnails of the metadata cache " + file_for_log(thumbnails_path().str()) + " turned out damaged ("
             + m_last_cause + "): they are made again");
    for (auto& [sql, handle] : m_statements)
        sqlite3_finalize(handle);
    m_statements.clear();
    (void)sqlite3_exec(m_connection, "DETACH DATABASE thumbnails", nullptr, nullptr, nullptr);
    remove_thumbnails_file();
    m_corrupt = false;
    if (const int rc = attach_thumbnails(); rc != SQLITE_OK) {
        count_error(rc);
        return false;  // the whole file is made anew then
    }
    refresh_cache_size();
    return true;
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

// ---- Loading.

namespace {

std::span<const std::uint8_t> blob_of(sqlite3_stmt* handle, int column)
{
    const void* bytes = sqlite3_column_blob(handle, column);
    const int size = sqlite3_column_bytes(handle, column);
    if (!bytes || size <= 0)
        return {};
    return {static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size)};
}

const char* text_of(sqlite3_stmt* handle, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
    return text ? text : "";
}

}  // namespace

bool database::read_all(const char* sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v2(m_connection, sql, -1, &handle, nullptr) != SQLITE_OK) {
        count_error();
        const bool corrupt = is_corruption(sqlite3_errcode(m_connection));
        sqlite3_finalize(handle);
        return !corrupt;
    }
    int rc = SQLITE_ROW;
    while (!m_context.is_closing() && (rc = sqlite3_step(handle)) == SQLITE_ROW)
        row(handle);
    const bool failed = rc != SQLITE_DONE && rc != SQLITE_ROW;
    if (failed)
        count_error();
    if (sqlite3_finalize(handle) != SQLITE_OK && !failed)
        count_error();
    return !(failed && is_corruption(rc));
}

namespace {

// Hands the rows of one table to the load crew a batch at a time: the
// database thread adds rows to the current batch, and each full batch goes
// to a helper, which runs `process` on it with its number (0 for the
// first). The batches stay in table order until the feed goes.
template <class batch_t>
class batch_feed final : public no_copy {
public:
    batch_feed(work_crew& crew, std::function<void(batch_t&, std::size_t)> process)
        : m_crew(crew), m_process(std::move(process))
    {
    }
    // A batch may still be in a helper's hands when a throw ends the feed.
    ~batch_feed() override
    {
        try {
            m_crew.wait();
        } catch (const std::exception& error) {  // the load ends with an earlier failure
            log_exception("te::batch_feed::~batch_feed()", error);
        } catch (...) {
            log_line("te::batch_feed::~batch_feed() - an exception of unknown type");
        }
    }

    // The batch that takes the next row.
    batch_t& current()
    {
        if (m_batches.empty())
            m_batches.emplace_back();
        return m_batches.back();
    }

    // Hands the current batch on when it is full.
    void added()
    {
        if (!m_batches.back().full())
            return;
        hand_on();
        m_batches.emplace_back();
    }

    // Hands the last batch on, waits for every helper and returns the
    // processed batches in order. Rethrows what a helper threw.
    std::deque<batch_t>& finish()
    {
        if (!m_batches.empty() && m_batches.back().size() != 0)
            hand_on();
        m_crew.wait();
        return m_batches;
    }

private:
    void hand_on()
    {
        m_crew.post([this, &batch = m_batches.back(), number = m_batches.size() - 1] { m_process(batch, number); });
    }

    work_crew& m_crew;
    std::function<void(batch_t&, std::size_t)> m_process;
    std::deque<batch_t> m_batches;  // a deque: a batch stays put while rows are added behind it
};

}  // namespace

bool database::load_strings(work_crew& crew)
{
    m_strings.clear();
    batch_feed<text_batch> feed(crew, [](text_batch& batch, std::size_t) { batch.intern(); });
    const bool sound = read_all("select id, name from strings", [&](sqlite3_stmt* handle) {
        feed.current().add(static_cast<std::uint32_t>(sqlite3_column_int(handle, 0)),
                           std::string_view(text_of(handle, 1)));
        feed.added();
    });
    for (const text_batch& batch : feed.finish())
        batch.record(m_strings);
    return sound;
}

bool database::load_rows(work_crew& crew, item_index_state::row_loader& loader, std::vector<cloud_item_info>& cloud)
{
    // Decoded batches go to the loader in table order: each waits for the
    // one before it. A failed batch closes the order, and the batches
    // behind it give up.
    (void)read_all("select count(*) from item_properties", [&](sqlite3_stmt* handle) {
        loader.expect(static_cast<std::size_t>(std::max<std::int64_t>(sqlite3_column_int64(handle, 0), 0)));
    });
    ready_count handed;
    batch_feed<row_batch> feed(crew, [&](row_batch& batch, std::size_t number) {
        try {
            batch.decode(m_strings);
            if (number > 0 && handed.wait_beyond(number - 1) < number)
                return;
            loader.add(std::move(batch.local()));
            handed.publish(number + 1);
        } catch (...) {
            handed.close();
            throw;
        }
    });
    const bool sound = read_all("select name, modified, size, properties, hash from item_properties",
                                [&](sqlite3_stmt* handle) {
        feed.current().add(std::string_view(text_of(handle, 0)), sqlite3_column_int64(handle, 1),
                           sqlite3_column_int64(handle, 2), blob_of(handle, 3), blob_of(handle, 4));
        feed.added();
    });
    for (row_batch& batch : feed.finish()) {
        std::move(batch.cloud().begin(), batch.cloud().end(), std::back_inserter(cloud));
        batch = row_batch();  // its copies of the column bytes go at once
    }
    return sound;
}

void database::load()
{
    const std::lock_guard hold(m_mutex);
    std::vector<cloud_item_info> cloud;
    bool sound = false;
    std::optional<item_index_state::row_loader> loader(std::in_place, m_index, m_load_helpers);
    {
        work_crew crew(m_load_helpers, "cache load");
        sound = load_strings(crew) && load_rows(crew, *loader, cloud);
    }
    if (sound) {
        loader->install(std::move(cloud));
        return;
    }
    // A corrupt file: start again on a new one; the old one is kept beside
    // it, and the index takes no rows.
    loader.reset();
    close_connection();
    const std::string aside = move_aside();
    if (open_connection() && !apply_schema())
        close_connection();
    salvage(aside);
    m_strings.clear();
    m_index.install_loaded_rows({}, {}, 0);
}

// ---- Writing.

std::int32_t database::today() const
{
    const std::uint64_t now = m_now ? m_now() : date_t::now().value();
    return static_cast<std::int32_t>(now / date_t::ticks_per_day);
}

void database::refresh_cache_size()
{
    std::int64_t total = 0;
    for (const file_path& file : {m_path, thumbnails_path()}) {
        platform::file_info info;
        if (!file.name().empty() && platform::file_attributes_ex(file.str(), info))
            total += static_cast<std::int64_t>(info.size);
    }
    m_context.jobs.cache_size = total;
}

std::uint32_t database::string_id(str::cached text)
{
    if (const std::uint32_t id = m_strings.id_of(text); id != 0)
        return id;
    statement insert(*this, insert_string_sql);
    insert.bind_text(1, text.c_str());
    if (!insert.run())
        return 0;  // no id: the value is not stored, other texts keep theirs
    const auto id = static_cast<std::uint32_t>(sqlite3_last_insert_rowid(m_connection));
    m_strings.add(id, text);
    m_strings_added.push_back(id);
    return id;
}

std::size_t database::encode_properties(const prop::set& properties, std::uint8_t* out)
{
    std::size_t count = 0;
    for (const prop::key_val& e : properties) {
        if (count == max_stored_properties)
            break;
        if (e.key == prop::null || !is_stored_type(e.key->type))
            continue;
        std::uint32_t value = e.value.u;
        if (e.key->type == prop::value_type::text) {
            const char* text = e.value.text;
            if (text && *text) {
                value = string_id(str::string_pool::instance().intern_static(text));
                if (value == 0)
                    continue;
            } else {
                value = 0;
            }
        }
        std::uint8_t* record = out + count * record_size;
        write_le(record, e.key->code, 2);
        write_le(record + 2, value, 4);
        ++count;
    }
    return count;
}

void database::execute(const char* sql)
{
    if (!m_connection)
        return;
    if (const int rc = sqlite3_exec(m_connection, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        count_error(rc);
}

namespace {

// One transaction; rolls back unless committed.
class database_transaction final : public no_copy {
public:
    explicit database_transaction(database& db, sqlite3* connection) : m_db(db), m_connection(connection)
    {
        const int rc = sqlite3_exec(m_connection, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
        m_begun = rc == SQLITE_OK;
        if (!m_begun)
            m_db.count_error(rc);
    }
    ~database_transaction() override
    {
        if (m_begun && !sqlite3_get_autocommit(m_connection))
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    // True when everything since the begin is stored.
    [[nodiscard]] bool commit()
    {
        if (!m_begun)
            return false;
        const int rc = sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return true;
        m_db.count_error(rc);
        return false;
    }

private:
    database& m_db;
    sqlite3* m_connection;
    bool m_begun = false;
};

}  // namespace

namespace {

// A failed step that leaves the transaction unsound: nothing of it may be
// committed (a full disk, an input or output error, damage, no memory).
bool breaks_transaction(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return true;
    default:
        return false;
    }
}

}  // namespace

void database::flush_writes()
{
    const operation running(*this);
    if (!m_connection)
        return;  // the rows stay pending
    pending_rows rows = m_index.take_pending_rows();
    if (rows.empty())
        return;
    const std::int32_t day = today();
    m_strings_added.clear();
    bool sound = true;
    database_transaction transaction(*this, m_connection);
    {
        statement insert(*this, insert_properties_sql);
        statement remove(*this, delete_row_sql);
        std::uint8_t buffer[max_stored_properties * record_size];
        for (auto at = rows.begin(); sound && at != rows.end(); ++at) {
            const auto& [key, row] = *at;
            if (row.superseded) {
                remove.bind_text(1, key.name.c_str());
                remove.bind_int64(2, static_cast<std::int64_t>(key.modified));
                remove.bind_int64(3, key.size);
                remove.step();
                sound = !breaks_transaction(remove.result());
                remove.reset();
                continue;
            }
            const std::size_t count = encode_properties(row.properties, buffer);
            insert.bind_text(1, key.name.c_str());
            insert.bind_int64(2, static_cast<std::int64_t>(key.modified));
            insert.bind_int64(3, key.size);
            insert.bind_blob(4, buffer, count * record_size);
            insert.bind_blob(5, row.signature.is_empty() ? nullptr : row.signature.bytes.data(),
                             row.signature.bytes.size());
            insert.bind_int(6, day);
            insert.step();
            sound = !breaks_transaction(insert.result());
            insert.reset();
        }
    }
    {
        statement insert(*this, insert_thumbnail_sql);
        for (auto at = rows.begin(); sound && at != rows.end(); ++at) {
            const auto& [key, row] = *at;
            if (!row.thumbnail.is_complete())
                continue;
            insert.bind_text(1, key.name.c_str());
            insert.bind_int64(2, static_cast<std::int64_t>(key.modified));
            insert.bind_int64(3, key.size);
            insert.bind_blob(4, row.thumbnail.bytes().data(), row.thumbnail.bytes().size());
            insert.step();
            sound = !breaks_transaction(insert.result());
            insert.reset();
        }
    }
    if (!sound || !transaction.commit()) {
        // Nothing of this flush is stored: the texts it added are gone
        // again, and its rows wait for the next flush.
        for (const std::uint32_t id : m_strings_added)
            m_strings.erase(id);
        const std::string failure = "The metadata cache could not store " + std::to_string(rows.size())
                                    + " rows: " + m_last_cause;
        if (write_failure().empty())
            log_line(failure);  // once, not at every retry
        set_write_failure(failure);
        m_index.return_pending_rows(std::move(rows));
        return;
    }
    set_write_failure({});
    m_context.jobs.items_saved += static_cast<std::int32_t>(rows.size());
    refresh_cache_size();
}

// Rows the cleanup touches between two calls of the waiting-reads function.
constexpr std::size_t cleanup_rows_between_reads = 256;

void database::cleanup(const std::vector<item_row_key>& found)
{
    const operation running(*this);
    if (!m_connection)
        return;
    const std::lock_guard hold(m_mutex);
    const std::int32_t day = today();
    database_transaction transaction(*this, m_connection);
    {
        statement touch(*this, touch_row_sql);
        std::size_t touched = 0;
        for (const item_row_key& key : found) {
            if (m_waiting_reads && ++touched % cleanup_rows_between_reads == 0)
                m_waiting_reads();
            touch.bind_int(1, day);
            touch.bind_text(2, key.name.c_str());
            touch.bind_int64(3, static_cast<std::int64_t>(key.modified));
            touch.bind_int64(4, key.size);
            touch.step();
            touch.reset();
        }
    }
    {
        statement old_rows(*this, delete_old_rows_sql);
        old_rows.bind_int(1, day - 30);
        old_rows.step();
    }
    {
        statement old_answers(*this, delete_old_answers_sql);
        old_answers.bind_int(1, day - 7);
        old_answers.step();
    }
    execute(delete_zero_flags_sql);
    execute(delete_orphan_thumbnails_sql);
    (void)transaction.commit();
}

// ---- Web answers, flags, thumbnails.

std::string database::read_web_cache(const std::string& key)
{
    const operation running(*this);
    std::string value;
    statement select(*this, select_answer_sql);
    select.bind_text(1, key.c_str());
    while (select.step())
        value = select.column_text(0);
    return value;
}

void database::write_web_cache(const std::string& key, const std::string& value)
{
    const operation running(*this);
    statement insert(*this, insert_answer_sql);
    insert.bind_text(1, key.c_str());
    insert.bind_text(2, value.c_str());
    insert.bind_int(3, today());
    (void)insert.run();
}

item_flag_map& database::load_item_flags(item_flag_map& out)
{
    const operation running(*this);
    out.clear();
    statement select(*this, select_flags_sql);
    while (select.step())
        out[select.column_text(0)] = select.column_int(1);
    return out;
}

std::int32_t database::load_item_flag(const std::string& path)
{
    const operation running(*this);
    std::int32_t flag = 0;
    statement select(*this, select_flag_sql);
    select.bind_text(1, path.c_str());
    while (select.step())
        flag = select.column_int(0);
    return flag;
}

void database::store_item_flag(const std::string& path, std::int32_t flag)
{
    const operation running(*this);
    statement insert(*this, insert_flag_sql);
    insert.bind_text(1, path.c_str());
    insert.bind_int(2, flag);
    (void)insert.run();
}

std::int64_t database::stored_rows()
{
    const operation running(*this);
    statement count(*this, "select count(*) from item_properties");
    return count.step() ? count.column_int64(0) : 0;
}

pix::image database::load_thumbnail(const item_row_key& key)
{
    const operation running(*this);
    if (key.name.empty() || !m_connection)
        return {};
    statement select(*this, select_thumbnail_sql);
    select.bind_text(1, key.name.c_str());
    select.bind_int64(2, static_cast<std::int64_t>(key.modified));
    select.bind_int64(3, key.size);
    if (!select.step())
        return {};
    const auto bytes = select.column_blob(0);
    te::blob copy;
    copy.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(std::move(copy));
}

std::vector<database::found_thumbnail> database::load_thumbnails(const item_set& shown)
{
    const operation running(*this);
    std::vector<found_thumbnail> found;
    for (const auto& folder : shown.folders) {
        if (m_context.is_closing())
            return found;
        if (folder->thumbnail.is_complete())
            continue;
        std::deque<folder_path> pending{folder->folder};
        std::unordered_set<folder_path> listed{folder->folder};
        bool done = false;
        while (!pending.empty() && !done && !m_context.is_closing()) {
            const folder_path current = pending.front();
            pending.pop_front();
            for (const item_row_key& key : m_index.rows_of_folder(current)) {
                pix::image picture = load_thumbnail(key);
                if (picture.is_complete()) {
                    found.push_back({folder, std::move(picture), key.modified});
                    done = true;
                    break;
                }
            }
            if (listed.size() >= max_thumbnail_folders)
                continue;
            for (const listed_folder& sub : item_selector{current}.list_folders(/*show_hidden=*/false))
                if (listed.size() < max_thumbnail_folders && listed.insert(sub.folder).second)
                    pending.push_back(sub.folder);
        }
    }
    for (const auto& file : shown.files) {
        if (m_context.is_closing())
            return found;
        if (file->thumbnail.is_complete())
            continue;
        pix::image picture = load_thumbnail({file->name, file->modified, static_cast<std::int64_t>(file->size)});
        if (picture.is_complete())
            found.push_back({file, std::move(picture), file->modified});
    }
    return found;
}

// ---- Maintenance.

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
