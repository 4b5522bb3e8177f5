/*
 * Opens a metadata database over a scratch file and fills it from the test data folder. Both
 * constructors go through open_scratch_database, which also puts the files the database may leave
 * behind on the scratch list. index_sample_folder needs an open database: it scans, flushes and
 * counts the stored rows, then refreshes the same items, loads thumbnails, flushes and counts
 * again, so a second pass that adds or loses rows fails.
 */
#include "self_test/sample_index.h"

#include "catalogue/item_loader.h"
#include "catalogue/item_snapshot.h"
#include "catalogue/search.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "self_test/test_doubles.h"

#include <string>
#include <utility>

namespace te {

scratch_catalogue::scratch_catalogue(std::string_view extension)
{
    open_scratch_database(db, make_scratch_file(extension));
}

scratch_catalogue::scratch_catalogue(const file_path& scratch)
{
    open_scratch_database(db, scratch);
}

te::index_folders sample_index_folders()
{
    te::index_folders folders;
    folders.included.insert(test_data_folder());
    return folders;
}

void open_scratch_database(database& db, const file_path& scratch)
{
    db.open(scratch.folder(), scratch.name().c_str());
    const std::string file = db.path().str();
    // The database can lie at another path than the scratch file, as with a changed extension; an
    // equal path is not added here.
    if (file != scratch.str())
        add_scratch_file(file_path(file));
    const std::string thumbnails = db.thumbnails_path().str();
    add_scratch_file(file_path(thumbnails));
    for (const char* journal : {"-journal", "-wal", "-shm"}) {
        add_scratch_file(file_path(file + journal));
        add_scratch_file(file_path(thumbnails + journal));
    }
    // Tested after the paths are listed, so what a failed opening leaves behind is on the scratch
    // list too.
    if (!db.is_open())
        throw self_test_failure(std::string("Test - database: " + file + " cannot be opened"));
}

void index_sample_folder(item_index_state& index, database& db)
{
    null_async_strategy environment;
    const te::index_folders folders = sample_index_folders();

    search_t everything;
    item_selector all_files{test_data_folder()};
    all_files.recursive = true;
    everything.selectors.push_back(all_files);
    query_inputs inputs;
    inputs.folders = &folders;
    // Queried before the loader runs; the second pass below refreshes these same items.
    const item_set items = index.query_items(everything, inputs).apply();

    // One reading thread: the environment's place table is not shared.
    item_loader loader(index, environment, 1);
    loader.index_folders(folders, nullptr, 0);
    (void)loader.scan_pending(nullptr, 0);
    db.flush_writes();
    should_equal_int(sample_stored_rows, static_cast<int>(index.stored_count()), "cached item count");

    loader.refresh_items(folders, snapshots_of(items), nullptr, 0);
    (void)loader.load_thumbnails(snapshots_of(items.files), nullptr, 0, thumbnail_options{});
    db.flush_writes();
    should_equal_int(sample_stored_rows, static_cast<int>(index.stored_count()), "cached item count");
}

}  // namespace te
