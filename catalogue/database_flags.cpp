// catalogue/database_flags.cpp: the item_flags table of the metadata cache.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"

namespace te {

namespace {

constexpr char select_flags_sql[] = "select path, flag from item_flags";

constexpr char select_flag_sql[] = "select flag from item_flags where path=?";

constexpr char insert_flag_sql[] = "insert or replace into item_flags (path, flag) values (?, ?)";

}  // namespace

item_flag_map& database::load_item_flags(item_flag_map& out)
{
    // Declared before the statement, so the statement is destroyed first: the outermost
    // operation's end may run recover(), which closes the connection.
    const operation running(*this);
    out.clear();
    statement select(*this, select_flags_sql);
    while (select.step())
        out[select.column_text(0)] = select.column_int(1);
    return out;
}

// Returns 0 when no row matches, so a caller can't tell a missing path from a stored flag of 0.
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

// A row that conflicts with the new one is replaced, and the result of the write is not passed on.
void database::store_item_flag(const std::string& path, std::int32_t flag)
{
    const operation running(*this);
    statement insert(*this, insert_flag_sql);
    insert.bind_text(1, path.c_str());
    insert.bind_int(2, flag);
    (void)insert.run();
}

}  // namespace te
