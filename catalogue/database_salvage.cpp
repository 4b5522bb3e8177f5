// catalogue/database_salvage.cpp: readable rows of a damaged cache copied
// into the new one.
#include "catalogue/database_salvage.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>

namespace te {
namespace {

// The tables of the schema and their column counts, strings before the
// properties that refer to them.
struct table {
    const char* name;
    int columns;
};
constexpr table strings_table{"strings", 2};
constexpr table properties_table{"item_properties", 6};
constexpr table other_tables[] = {{"item_thumbnails", 4}, {"web_service_cache", 3}};
constexpr table flags_table{"item_flags", 2};

struct statement_deleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using statement_ptr = std::unique_ptr<sqlite3_stmt, statement_deleter>;

struct connection_closer {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using connection_ptr = std::unique_ptr<sqlite3, connection_closer>;

statement_ptr prepare(sqlite3* connection, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement_ptr(statement);
}

// Copies the rows that `select` (the rowid, then the table's columns) steps
// to through `insert`, counting those stored in `copied`; the rowid of the
// last row read goes into `last`. False when a step failed before the end.
bool copy_rows(sqlite3* into, sqlite3_stmt* select, sqlite3_stmt* insert, int columns, std::int64_t& last,
               std::int64_t& copied)
{
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        last = sqlite3_column_int64(select, 0);
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i + 1));
        if (sqlite3_step(insert) == SQLITE_DONE && sqlite3_changes(into) > 0)
            ++copied;
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    return rc == SQLITE_DONE;
}

// The rows of `t` read from `from` into `into`: forwards until a failure,
// then backwards down to the last row read. `whole` tells whether every row
// could be read.
std::int64_t salvage_table(sqlite3* from, sqlite3* into, const table& t, bool& whole)
{
    whole = false;
    std::string values = "?";
    for (int i = 1; i < t.columns; ++i)
        values += ",?";
    const statement_ptr insert = prepare(into, std::string("insert or ignore into ") + t.name + " values (" + values + ")");
    const std::string select = std::string("select rowid, * from ") + t.name + " where rowid > ?1 order by rowid";
    const statement_ptr forward = prepare(from, select);
    if (!insert || !forward || sqlite3_column_count(forward.get()) != t.columns + 1)
        return 0;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    std::int64_t copied = 0;
    sqlite3_bind_int64(forward.get(), 1, last);
    if (copy_rows(into, forward.get(), insert.get(), t.columns, last, copied)) {
        whole = true;
        return copied;
    }
    const statement_ptr backward = prepare(from, select + " desc");
    if (!backward)
        return copied;
    sqlite3_bind_int64(backward.get(), 1, last);
    std::int64_t ignored = 0;
    (void)copy_rows(into, backward.get(), insert.get(), t.columns, ignored, copied);
    return copied;
}

}  // namespace

platform::result<salvaged_rows> salvage_rows(sqlite3* into, const std::string& damaged)
{
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(damaged.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    const connection_ptr from(opened);
    // A schema row whose table lies past a cut end makes SQLite refuse the
    // whole schema; with a writable schema it reads the rest. The
    // connection is read-only: nothing is written through it.
    if (rc == SQLITE_OK)
        (void)sqlite3_exec(from.get(), "pragma writable_schema=on", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !prepare(from.get(), "select count(*) from sqlite_schema"))
        return platform::result<salvaged_rows>::failure(EIO, "the damaged cache " + damaged + " cannot be read");
    salvaged_rows result;
    if (sqlite3_exec(into, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK)
        return result;
    const auto take = [&](const table& t) {
        bool whole = false;
        const std::int64_t copied = salvage_table(from.get(), into, t, whole);
        result.rows += copied;
        if (!whole)
            result.damaged_tables.emplace_back(t.name);
        return copied;
    };
    const std::size_t damaged_before = result.damaged_tables.size();
    (void)take(strings_table);
    if (result.damaged_tables.size() == damaged_before)
        (void)take(properties_table);
    else
        result.damaged_tables.emplace_back(properties_table.name);
    for (const table& t : other_tables)
        (void)take(t);
    result.flags = take(flags_table);
    if (sqlite3_exec(into, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) {
        (void)sqlite3_exec(into, "rollback", nullptr, nullptr, nullptr);
        result.rows = 0;
        result.flags = 0;
    }
    return result;
}

std::string emptied_salvage_summary(const std::string& kept_as)
{
    return "The metadata cache was damaged: its file was empty (0 bytes). It was kept as " + kept_as
           + " and a new one was made. The flags set before are lost, and every file is read again.";
}

std::string salvage_summary(const platform::result<salvaged_rows>& salvage, const std::string& kept_as)
{
    std::string text = "The metadata cache was damaged; it was kept as " + kept_as + " and a new one was made";
    if (!salvage)
        return text + ". Nothing in it could be read: the flags set before are lost, and every file is read again.";
    const auto& [flags, rows, damaged_tables] = *salvage;
    text += " with what could still be read: " + std::to_string(flags) + " flags and " + std::to_string(rows)
            + " rows in all.";
    if (damaged_tables.empty())
        return text;
    text += " Rows of ";
    bool flags_lost = false;
    for (std::size_t i = 0; i < damaged_tables.size(); ++i) {
        text += (i == 0 ? "" : ", ") + damaged_tables[i];
        flags_lost = flags_lost || damaged_tables[i] == flags_table.name;
    }
    return text + (flags_lost ? " could not be read: flags among them are lost, and their files are read again."
                              : " could not be read: their files are read again.");
}

}  // namespace te
