// catalogue/database_web_cache.cpp: the web_service_cache table of the
// metadata cache.
#include "catalogue/database.h"

#include "catalogue/database_parts.h"

namespace te {

namespace {

// Keeps answers of web services as text under a key, each with the day it was written, by which
// cleanup() later deletes old ones; reading does not look at the day.
constexpr char select_answer_sql[] = "select value from web_service_cache where key=?";

constexpr char insert_answer_sql[] =
    "insert or replace into web_service_cache (key, value, created_date) values (?, ?, ?)";

}  // namespace

// An unknown key, a stored empty answer and a failed read all give an empty string.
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

}  // namespace te
