// shell/indexing_thread.h: the body of the "indexing" thread and the lock
// that keeps two running copies of the program from scanning at once.
// Each pass (the first at start, then one per indexing request) walks the
// index folders and scans the pending files' metadata as the walk lists
// them, while holding the indexing lock; when another copy holds it past
// the wait, this pass only walks. After each pass the shown search is reloaded.
#pragma once

#include "catalogue/item_loader.h"
#include "foundation/app_context.h"
#include "platform/process_lock.h"

#include <string>

namespace te {


// The work of one indexing pass; `pass` counts the passes from 1.
class indexing_work_i {
public:
    virtual ~indexing_work_i() = default;
    // Walks the index folders and notes the files to read.
    virtual void index_folders(int pass) = 0;
    // Reads the metadata of the noted files.
    virtual void scan_pending(int pass) = 0;
    // Both: by default the walk, then the scan; a worker that can read the
    // files as the walk lists them does both at once.
    virtual void index_and_scan(int pass)
    {
        index_folders(pass);
        scan_pending(pass);
    }
};

// The lock that keeps two running copies from scanning at once: an flock
// on its own open file, so each object is its own holder, also within one
// process.
using indexing_lock = platform::process_lock;

// The indexing lock file "Tessavorin.Indexing.lock" in $XDG_RUNTIME_DIR,
// else in the data folder.
std::string indexing_lock_path();

// Runs the indexing thread for `context`: names nothing (the thread table
// does), takes the idle priority, waits for the database and for the
// window's first items (events.first_items), then runs a pass at once and
// one per indexing request until the run closes. A pass waits
// at most `lock_timeout_ms` for `lock`. A std::exception is logged with
// start_indexing_place and the thread ends.
void start_indexing(app_context& context, indexing_work_i& work, indexing_lock& lock, int lock_timeout_ms = 1000);

}  // namespace te
