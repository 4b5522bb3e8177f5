// catalogue/item_loader.h: the indexing worker. It keeps the item index (and
// through it the metadata cache) in step with the files on disk:
//  - index_folders walks every folder under the index locations, publishes
//    the photo, video and audio files found as the index's path rows and
//    posts the database cleanup for them;
//  - scan_pending reads the metadata, embedded thumbnail and signature of
//    every listed file that the index knows nothing about, a folder at a
//    time: the files of a folder are read on every core (one `codecs` per
//    reading thread), stored in the index, and the database maintenance
//    event is signalled after the folder, so that each folder is written in
//    one transaction;
//  - run_pass does both, the scan only while it holds the cross-process
//    indexing lock.
// One bad file never stops a pass: an exception while reading a file or
// listing a folder is logged and the pass goes on. A file on the crash-file
// list or a cloud placeholder is never opened; it is stored with the facts
// of its name and sidecars. Every file opened is in the crash list's
// in-progress set while it is read.
//
// Cancellation: each job takes a generation counter and the value it had
// when the job was asked for; it stops at its next check (before each folder
// and each file) once the counter moved on, the run is closing, or (the scan)
// "index later" was asked for.
//
// Threads: the passes run on the indexing thread, one at a time; the loader
// keeps no state between calls besides its references and progress figures,
// which any thread may read.
#pragma once

#include "catalogue/index_folders.h"
#include "foundation/no_copy.h"

#include <atomic>
#include <cstdint>

namespace platform {
class process_lock;
}

namespace te {

class async_strategy;
class item_index_state;

// The figures the indexing panel and the diagnostics show.
struct indexing_progress {
    std::atomic<std::int32_t> folder_count{0};  // folders found by the current walk
    std::atomic<std::int32_t> scan_total{0};    // path rows while a scan runs, else 0
    std::atomic<std::int32_t> scan_done{0};     // of those, already read; else 0
    std::atomic<std::int32_t> files_read{0};    // files the scans opened or stored, this run
    std::atomic<bool> index_later{false};       // the user asked to index later: scans stop
};

// The lock file that keeps two processes from scanning at once, in the
// data folder, and how long a pass waits for it before it skips its scan.
inline constexpr char indexing_lock_name[] = "Tessavorin.Indexing.lock";
inline constexpr int indexing_lock_timeout_ms = 1000;

// The log place text of exceptions that end an indexing pass.
inline constexpr char start_indexing_place[] = "void __cdecl start_indexing(class item_loader &)";

class item_loader final : public no_copy {
public:
    // The most folders the walk keeps waiting on its stack; sub-folders met
    // while it is full are left out of that walk.
    static constexpr std::size_t max_waiting_folders = 1234;

    // A loader that feeds `index` and posts database and place tasks
    // through `async`; both outlive it. Reads files on `reading_threads`
    // threads (0: one per core).
    item_loader(item_index_state& index, async_strategy& async, unsigned reading_threads = 0);

    // Walks `folders` depth first (at most max_waiting_folders waiting,
    // each folder once, excluded ones skipped), replaces the index's path
    // rows by the photo, video and audio files found (also when the walk was
    // stopped early) and posts database::cleanup with their keys.
    // `show_hidden` lists hidden entries too.
    void index_folders(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
                       std::uint32_t generation_value, bool show_hidden = false);

    // Reads every file of the path rows that has no stored row (or an empty
    // one) into the index, a folder at a time. Returns the number of files
    // stored.
    std::int32_t scan_pending(const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                              bool show_hidden = false);

    // One indexing pass: raises the running-jobs and indexing counters,
    // walks `folders`, then, when `lock` is had within `lock_timeout_ms`,
    // scans and lets go of it; without the lock the scan is skipped. Then
    // signals the layout event. Returns the number of files stored.
    std::int32_t run_pass(const te::index_folders& folders, platform::process_lock& lock, int lock_timeout_ms,
                          bool show_hidden = false);

    indexing_progress& progress() { return m_progress; }

private:
    struct folder_scan;
    bool is_current(const std::atomic<std::uint32_t>* generation, std::uint32_t value) const;
    std::int32_t scan_folder(const folder_scan& job);

    item_index_state& m_index;
    async_strategy& m_async;
    unsigned m_reading_threads;
    indexing_progress m_progress;
    std::atomic<std::uint32_t> m_pass_generation{0};
};

}  // namespace te
