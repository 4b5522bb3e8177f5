// catalogue/database_salvage.h: what can still be read from a damaged
// metadata cache, copied into the new file made in its place, so that a few
// bad pages do not cost the user every flag.
//
// Each table is read in rowid order from the start until a page cannot be
// read, then backwards from the end down to that point, so that rows on
// both sides of one damaged stretch are kept. Properties rows are kept only
// when the strings table was read whole (their texts are ids of its rows);
// otherwise they are read again from the files, like every row lost. The
// damaged file is opened read-only and never changed. Database thread only.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace te {

// What a salvage kept.
struct salvaged_rows {
    std::int64_t flags = 0;                   // item_flags rows kept
    std::int64_t rows = 0;                    // rows kept in every table
    std::vector<std::string> damaged_tables;  // tables whose rows could not all be read
};

// Copies every readable row of the database file `damaged` into the tables
// of the same names of `into` (which has the schema), in one transaction;
// rows whose keys `into` already holds stay as they are. A failed commit
// keeps nothing (counts 0). Fails (EIO) when the damaged file cannot be
// read at all.
[[nodiscard]] platform::result<salvaged_rows> salvage_rows(sqlite3* into, const std::string& damaged);

// One text for the user: where the damaged file was kept (`kept_as`), what
// `salvage` kept, and what was lost.
std::string salvage_summary(const platform::result<salvaged_rows>& salvage, const std::string& kept_as);

// The text for a cache file found empty (0 bytes), kept as `kept_as`.
std::string emptied_salvage_summary(const std::string& kept_as);

}  // namespace te
