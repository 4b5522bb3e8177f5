// self_test/sample_index.h: a metadata database of the self-tests' own, in
// the run's scratch folder, and the indexing of the test data folder into
// it, which the index, search-count and duplicate tests share.
//
// A scratch catalogue is an item index and a database opened over a new
// scratch file: the database file is the scratch path with ".db" in place
// of its extension, and it (with SQLite's journal files) is deleted after
// the run. The database is closed, which writes what is pending, before
// the index goes. One thread (the test's).
#pragma once

#include "catalogue/database.h"
#include "catalogue/index_folders.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/file_path.h"
#include "platform/secret_store.h"

#include <memory>
#include <string_view>

namespace te {

struct scratch_catalogue {
    app_context context{std::make_unique<platform::null_secret_backend>()};
    item_index_state index{context};
    database db{index, context};

    // Opens the database over a new scratch file ending in `extension`;
    // throws the database's own error when it cannot be opened.
    explicit scratch_catalogue(std::string_view extension);
    // Opens the database of the scratch file `scratch` again.
    explicit scratch_catalogue(const file_path& scratch);
    ~scratch_catalogue() { db.close(); }
};

// The index locations of the count tests: the test data folder included,
// nothing excluded.
te::index_folders sample_index_folders();

// Opens `db` in the folder of the scratch file `scratch` under its name
// (its ".db" file and journals go on the scratch list). Throws the
// failure text when it stays closed.
void open_scratch_database(database& db, const file_path& scratch);

// Indexes the test data folder into `index` (the files listed, read and
// written to `db`), then shows its items once more as the grid would
// (refreshed, thumbnails loaded, written again); the stored rows must be
// 29 after each step (subject "cached item count").
void index_sample_folder(item_index_state& index, database& db);

// The number of stored rows of the sample set.
inline constexpr int sample_stored_rows = 29;

}  // namespace te
