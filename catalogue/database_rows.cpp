// catalogue/database_rows.cpp: the item_properties rows (and their
// thumbnails) of the metadata cache written, refreshed and pruned.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"
#include "foundation/error_log.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <utility>

namespace te {

namespace {

// Stores the index's pending rows in one transaction per flush, properties first and then
// thumbnails, with property texts replaced by ids of the strings table. When a flush fails, the
// ids it added leave the in-memory map and its rows return to the index for the next flush. The
// cleanup stamps the rows of found files with the current day, then deletes rows, web answers and
// thumbnails that are out of date.
constexpr char insert_string_sql[] = "insert into strings (name) values (?)";

constexpr char insert_properties_sql[] =
    "insert or replace into item_properties (name, modified, size, properties, hash, last_indexed) values (?, ?, ?, "
    "?, ?, ?)";

constexpr char insert_thumbnail_sql[] =
    "insert or replace into thumbnails.item_thumbnails (name, modified, size, bitmap) values (?, ?, ?, ?)";

constexpr char touch_row_sql[] =
    "update item_properties set last_indexed = ? where name=? and modified=? and size=?";

constexpr char delete_row_sql[] = "DELETE FROM item_properties where name=? AND modified=? AND size=?";

constexpr char delete_old_rows_sql[] = "DELETE FROM item_properties where last_indexed < ?";

constexpr char delete_old_answers_sql[] = "DELETE FROM web_service_cache where created_date < ?";

constexpr char delete_zero_flags_sql[] = "DELETE FROM item_flags where flag = 0";

// Both thumbnail tables are pruned by the full key, so a thumbnail without a row of the same name,
// time and size goes. The text holds two statements, which execute() runs in turn; a prepared
// statement would take only the first.
constexpr char delete_orphan_thumbnails_sql[] =
    "DELETE FROM main.item_thumbnails AS t WHERE NOT EXISTS (SELECT 1 FROM main.item_properties AS p WHERE "
    "p.name = t.name AND p.modified = t.modified AND p.size = t.size); "
    "DELETE FROM thumbnails.item_thumbnails AS t WHERE NOT EXISTS (SELECT 1 FROM main.item_properties AS p WHERE "
    "p.name = t.name AND p.modified = t.modified AND p.size = t.size);";

// Rows the cleanup touches between two calls of the waiting-reads function.
constexpr std::size_t cleanup_rows_between_reads = 256;

// Lowest byte first on any processor: 0x1234 in 2 bytes is stored as 0x34, 0x12. `bytes` may be at
// most 4, as a shift by 32 is undefined.
void write_le(std::uint8_t* p, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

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
        // SQLite rolls back by itself after some errors, such as a full disk, and a successful
        // commit ends the transaction too; in both cases autocommit is on again and nothing is
        // left to undo.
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

// A failed step that leaves the transaction unsound: nothing of it may be
// committed (a full disk, an input or output error, damage, no memory).
bool breaks_transaction(int rc)
{
    // The low byte is the primary code, so extended codes match too: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xFF is 10, SQLITE_IOERR.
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
    // Other failures, a constraint for instance, cost only the one row; the rest of the flush can
    // still be committed.
    default:
        return false;
    }
}

}  // namespace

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
    // Noted so that flush_writes can take the id out of the map after a rollback; left there, it
    // would refer to a row that was never stored.
    m_strings_added.push_back(id);
    return id;
}

// Packs properties into records of a 2-byte key code and a 4-byte value and returns their number.
// `out` needs room for max_stored_properties records; properties beyond that are dropped, and
// skipped ones leave no gap.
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
                // Value 0 stands for an empty text, so a text that got no id is left out rather
                // than stored as empty.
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

bool database::write_property_rows(const pending_rows& rows, std::int32_t day)
{
    statement insert(*this, insert_properties_sql);
    statement remove(*this, delete_row_sql);
    std::uint8_t buffer[max_stored_properties * record_size];
    for (const auto& [key, row] : rows) {
        statement& used = row.superseded ? remove : insert;
        used.bind_text(1, key.name.c_str());
        used.bind_int64(2, static_cast<std::int64_t>(key.modified));
        used.bind_int64(3, key.size);
        if (!row.superseded) {
            // New texts enter the strings table here, inside the same transaction, so ids and the
            // rows using them are stored or lost together.
            const std::size_t count = encode_properties(row.properties, buffer);
            // Bound without a copy: the buffer must stay unchanged until the step, and the reset
            // drops the binding before the next row overwrites it.
            insert.bind_blob(4, buffer, count * record_size);
            insert.bind_blob(5, row.signature.is_empty() ? nullptr : row.signature.bytes.data(),
                             row.signature.bytes.size());
            insert.bind_int(6, day);
        }
        used.step();
        if (breaks_transaction(used.result()))
            return false;
        used.reset();
    }
    return true;
}

bool database::write_thumbnail_rows(const pending_rows& rows)
{
    statement insert(*this, insert_thumbnail_sql);
    for (const auto& [key, row] : rows) {
        // A row without a complete thumbnail is passed over, which leaves one stored earlier under
        // the same key in place.
        if (!row.thumbnail.is_complete())
            continue;
        insert.bind_text(1, key.name.c_str());
        insert.bind_int64(2, static_cast<std::int64_t>(key.modified));
        insert.bind_int64(3, key.size);
        insert.bind_blob(4, row.thumbnail.bytes().data(), row.thumbnail.bytes().size());
        insert.step();
        if (breaks_transaction(insert.result()))
            return false;
        insert.reset();
    }
    return true;
}

void database::flush_writes()
{
    const operation running(*this);
    if (!m_connection)
        return;  // the rows stay pending
    pending_rows rows = m_index.take_pending_rows();
    if (rows.empty())
        return;
    const std::int32_t day = today();
    // The list may hold only ids of this flush, or a failure would erase ids that earlier flushes
    // stored.
    m_strings_added.clear();
    database_transaction transaction(*this, m_connection);
    const bool sound = write_property_rows(rows, day) && write_thumbnail_rows(rows);
    if (!sound || !transaction.commit()) {
        // Nothing of this flush is stored: the texts it added are gone
        // again, and its rows wait for the next flush.
        for (const std::uint32_t id : m_strings_added)
            m_strings.erase(id);
        const std::string failure = "The metadata cache could not store " + std::to_string(rows.size())
                                    + " rows: " + m_last_cause;
        // Tested before the new failure is set; a successful flush clears it, so a later failure
        // is logged again.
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
            // With 600 keys the function is called twice, at the 256th and the 512th, with
            // `m_mutex` held and the transaction open.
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
        // The touch has to come first: on day 1000 this deletes rows last indexed before day 970,
        // while found rows already carry 1000.
        old_rows.bind_int(1, day - 30);
        old_rows.step();
    }
    {
        statement old_answers(*this, delete_old_answers_sql);
        old_answers.bind_int(1, day - 7);
        old_answers.step();
    }
    execute(delete_zero_flags_sql);
    // Has to follow the deletion of old rows, whose thumbnails become orphans only by it.
    execute(delete_orphan_thumbnails_sql);
    (void)transaction.commit();
}

// Gives 0 both for an empty table and when the count could not be read.
std::int64_t database::stored_rows()
{
    const operation running(*this);
    statement count(*this, "select count(*) from item_properties");
    return count.step() ? count.column_int64(0) : 0;
}

}  // namespace te
