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

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace te {

// What a salvage kept.
struct salvage_result {
    bool opened = false;                      // the damaged file could be read at all
    std::int64_t flags = 0;                   // item_flags rows kept
    std::int64_t rows = 0;                    // rows kept in every table
    std::vector<std::string> damaged_tables;  // tables whose rows could not all be read

    // One text for the user: where the damaged file was kept, what was
    // kept, and what was lost.
    std::string summary(const std::string& kept_as) const;

    // The text for a cache file found empty (0 bytes), kept as `kept_as`.
    static std::string emptied_summary(const std::string& kept_as);
};

// Copies every readable row of the database file `damaged` into the tables
// of the same names of `into` (which has the schema), in one transaction;
// rows whose keys `into` already holds stay as they are. A failed commit
// keeps nothing (counts 0).
salvage_result salvage_rows(sqlite3* into, const std::string& damaged);

}  // namespace te
