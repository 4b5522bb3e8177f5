// catalogue/database_statement.cpp: the metadata cache's prepared
// statements, cached by their SQL text, and SQL run directly.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"

#include <sqlite3.h>

namespace te {

// Runs SQL through handles that belong to the database: prepare() keeps one per SQL text, and a
// statement object only borrows it, binds, steps, reads columns and resets it for the next user.
// If preparing failed the handle is null; binds then do nothing, step() returns false and columns
// read as 0 or empty. SQLite's errors go to count_error.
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
    // A reset alone keeps the bindings, which may point into buffers the caller is about to change
    // or free.
    if (const int rc = sqlite3_clear_bindings(m_handle); rc != SQLITE_OK)
        m_db.count_error(rc);
}

// Parameters count from 1, columns from 0. A null text is stored as an empty one, not as NULL. The
// text is not copied, so it must live until the reset.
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
    // A null pointer stores NULL whatever the size; a valid pointer with size 0 stores an empty
    // blob.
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

// False means either the end or a failure; `m_result` tells them apart, as run() does.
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

// The pointer holds only until the next step or reset, so callers copy the text.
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
    // Two live statements with the same SQL would share this handle and disturb each other.
    // remake_damaged_thumbnails finalizes all the handles, so no statement may outlive that call.
    m_statements.emplace(sql, handle);
    return handle;
}

void database::execute(const char* sql)
{
    if (!m_connection)
        return;
    if (const int rc = sqlite3_exec(m_connection, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        count_error(rc);
}

}  // namespace te
