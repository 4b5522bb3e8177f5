// shell/database_thread.h: the body of the "cache" thread, the one thread
// that touches the SQLite connection. It opens the database, signals the
// database-ready and navigation events (also when the open failed, so the
// workers start in any case), then serves the database queue (maintenance
// last; reads also between the steps of a long write such as the cleanup:
// database::set_waiting_reads) and writes the
// pending index rows whenever the maintenance event is signalled, until the
// run closes; it writes them once more as it closes the database. A
// database that cannot be opened is reported, and the queue is served all
// the same: its tasks find no stored rows, so folders are listed from the
// disk and nothing waits for ever.
#pragma once

#include "foundation/app_context.h"
#include "foundation/folder_path.h"
#include "foundation/task_queue.h"

#include <functional>
#include <string>

namespace te {

class database;

// The log place text of exceptions that end the database thread.
inline constexpr char start_database_place[] =
    "void __cdecl start_database(class database &,class platform::task_queue &)";

// The text of the error when the database cannot be opened.
inline constexpr char database_open_failed_text[] = "Thumbnail database cannot be opened.";

// Runs the database thread for `context`: opens `db` in `folder` as
// "tessavorin_metadata_cache" and serves `queue` (its tasks run with the
// running-jobs counter raised). When the database cannot be opened (the
// open threw, or left it closed: no folder, no permission, a corrupt file
// that could not be moved aside) the failure is logged with
// start_database_place and `open_failed` (may be empty) is called with
// database_open_failed_text followed by the file and the system's reason
// (database::open_failure); the queue is served on the closed database.
// When the open replaced a damaged file, `notice` (may be empty) is called
// once with what was kept of it and what was lost. A std::exception while
// serving is logged and ends the thread.
void start_database(app_context& context, database& db, platform::task_queue& queue, const folder_path& folder,
                    const std::function<void(const std::string&)>& open_failed,
                    const std::function<void(const std::string&)>& notice = {});

}  // namespace te
