// catalogue/item_loader.h: the indexing worker. It keeps the item index (and
// through it the metadata cache) in step with the files on disk:
//  - index_folders walks every folder under the index locations, publishes
//    the photo, video and audio files found as the index's path rows and
//    posts the database cleanup for them;
//  - scan_pending reads the metadata, embedded thumbnail and signature of
//    every listed file that the index knows nothing about (a photo without
//    an embedded thumbnail is decoded once, reduced, for both its signature
//    and the thumbnail the grid would make of it; stamping its
//    LastScan, so that the refresh of shown items does not read it again
//    until it changes), on every core
//    (one `codecs` per reading thread), in folder order, and stores them in
//    the index: each thread takes the next file as soon as it is done with
//    one, whichever folder it is in, so that no core waits at the end of a
//    folder for the slowest file; each folder is listed once, by the first
//    thread to reach it, and the database maintenance event is signalled
//    as the last file of a folder is done;
//  - index_and_scan does both at once: the reading threads take each
//    folder's unread files as soon as the walk has listed it, reading with
//    the walk's own listing, while the walk goes on;
//  - run_pass does both, the scan only while it holds the cross-process
//    indexing lock;
//  - refresh_items and load_thumbnails look after the items on screen
//    (item_refresh.cpp): shown files are read again when they changed since
//    their LastScan, shown folders get fresh summaries, and shown items
//    without a thumbnail get one. They run on worker threads, possibly
//    beside a pass and each other. They read only the snapshots of the
//    shown items (item_snapshot.h) that the user-interface thread took when
//    it posted them, compute on the worker and post every change of a shown
//    item back to that thread; stores go into the index, flags come from
//    the database thread. A shown file that the running index_and_scan
//    will read is not read by the refresh: the pass gives its item what it
//    read, so that each file is read once (what the pass leaves unread, the
//    refresh after the pass reads). A file written since the pass began is
//    read by the refresh at once: the pass may have listed or read an
//    older version of it, and a turn or an edit must not wait for its end.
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
// keeps no state between calls besides its references, its progress figures
// and its request counters, which any thread may read.
#pragma once

#include "catalogue/index_folders.h"
#include "catalogue/item_row_key.h"
#include "foundation/file_path.h"
#include "foundation/clock.h"
#include "foundation/no_copy.h"
#include "media/image_signature.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "platform/result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pix {
class codecs;
}
namespace platform {
class process_lock;
}

namespace te {

class async_strategy;
class cloud_thumbnail_source_i;
class file_item;
class item_assembler;
class item_index_state;
struct file_snapshot;
struct listed_file;
struct folder_snapshot;
struct shown_snapshot;

// What a thumbnail load needs besides its items.
struct thumbnail_options {
    int width = 300;                  // the thumbnail size setting, pixels
    int height = 300;
    bool show_hidden = false;         // the "Hidden" setting
    cloud_thumbnail_source_i* cloud = nullptr;  // null: cloud listing items get none
};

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

    // How long a refresh keeps taking new items, in seconds.
    static constexpr int refresh_seconds = 10;

    // A loader that feeds `index` and posts database, place and
    // user-interface tasks through `async`; both outlive it. Reads files on
    // `reading_threads` threads (0: one per core it may run on). Stamps and times the
    // refresh of shown items with `clock`, which outlives it.
    item_loader(item_index_state& index, async_strategy& async, unsigned reading_threads = 0,
                const clock_i& clock = system_clock());

    // Walks `folders` depth first (at most max_waiting_folders waiting,
    // each folder once, excluded ones skipped), replaces the index's path
    // rows by the photo, video and audio files found and posts
    // database::cleanup with their keys. Once the run is closing or a newer
    // pass has started it stops and changes nothing.
    // `show_hidden` lists hidden entries too.
    void index_folders(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
                       std::uint32_t generation_value, bool show_hidden = false);

    // Reads every file of the path rows that has no stored row (or an empty
    // one) into the index. Returns the number of files stored.
    std::int32_t scan_pending(const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                              bool show_hidden = false);

    // index_folders and scan_pending at once, the reading threads reading
    // each folder's files that have no stored row (or an empty one) as soon
    // as the walk has listed it. While it runs, refresh_files leaves the
    // shown files it will read to it, and it gives their items what it read
    // (properties, signature, and the thumbnail when theirs is outdated).
    // Returns the number of files stored.
    std::int32_t index_and_scan(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
                                std::uint32_t generation_value, bool show_hidden = false);

    // One indexing pass: raises the running-jobs and indexing counters;
    // when `lock` is had within `lock_timeout_ms`, walks `folders` and
    // scans at once (index_and_scan) and lets go of it; without the lock
    // it only walks. Then signals the layout event. Returns the number of
    // files stored.
    std::int32_t run_pass(const te::index_folders& folders, platform::process_lock& lock, int lock_timeout_ms,
                          bool show_hidden = false);

    // ---- Shown items (worker threads).

    // The counters of refresh and thumbnail requests: a requester raises
    // one and hands the new value to the job it posts, so that the newer
    // request stops the older job of its kind.
    std::atomic<std::uint32_t> refresh_requests{0};
    std::atomic<std::uint32_t> thumbnail_requests{0};

    // Brings the shown items of `shown` (snapshots with at least their
    // preserved values) up to date: raises the
    // scanning-items counter, signals the repaint event, runs refresh_files
    // on its files and refresh_summaries on its folders (`folders`: the
    // index locations), then signals the maintenance and summaries events.
    void refresh_items(const te::index_folders& folders, const shown_snapshot& shown,
                       const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                       bool show_hidden = false);

    // Reads each shown file again (grouped by folder, cloud listing items
    // left out) when it was written after its LastScan or its sidecar
    // thumbnail was loaded anew, as the indexing pass reads it (the ".xmp"
    // sidecar's values over the file's own), and stamps LastScan with the clock; a file
    // the program must not open (cloud placeholder, crash list) is asked of
    // the desktop instead. A read file's item takes its new properties (and
    // a new thumbnail when its old one is missing or stale); place names
    // are looked up first when it has coordinates only; it is stored in the
    // index. Every listed item is refreshed from its listing and has its
    // flag loaded. Takes no new item once refresh_seconds have passed since
    // it began. A file with no stored row that the running index_and_scan
    // will read is left to it (not counted as read). The files are read on
    // the reading threads, a batch at a time; what each batch found is
    // given to the items and the index in the order of `files`. Returns the
    // number of files read.
    std::int32_t refresh_files(const std::vector<file_snapshot>& files,
                               const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                               bool show_hidden = false);

    // Gives each shown folder that lies in `folders` (and in no excluded
    // one) the summary of its files, recursively, with the durations and
    // creation dates of their stored rows; a folder outside them gets an
    // empty summary.
    void refresh_summaries(const te::index_folders& folders, const std::vector<folder_snapshot>& shown,
                           const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                           bool show_hidden = false);

    // Makes the thumbnails that the items need (file_snapshot::needs_thumbnail;
    // the snapshots hold all their properties):
    // a local file is decoded at the options' size; a file the program must
    // not open (cloud placeholder, crash list) takes the desktop's cached
    // thumbnail; a cloud listing item asks the options' cloud source. A
    // failure marks the item (thumbnail_failed, or thumbnail_pending) so
    // that it is not tried again while it lives. Loaded items take the
    // thumbnail, its signature (photos and videos) and LastThumbnailLoad,
    // and are stored (with the values of the file's stored row that the
    // snapshot lacks, such as a place looked up since); the maintenance and refresh events are then
    // signalled. Returns the number of thumbnails loaded.
    std::int32_t load_thumbnails(const std::vector<file_snapshot>& items,
                                 const std::atomic<std::uint32_t>* generation, std::uint32_t generation_value,
                                 const thumbnail_options& options);

    indexing_progress& progress() { return m_progress; }

private:
    class scan_feed;
    // One listed folder as a reading thread works on it: the listing, the
    // thread's decoder and the folder.
    struct shown_folder {
        const item_assembler& assembler;
        pix::codecs& reader;
        folder_path folder;
    };
    // The values and picture of a file, as read.
    struct file_read {
        prop::set properties;
        pix::image picture;
    };
    struct refreshed_file;
    class refresh_readers;
    bool is_current(const std::atomic<std::uint32_t>* generation, std::uint32_t value) const;
    // The walk of index_folders; with a `feed`, each folder's files that
    // have no stored properties are added to it as the folder is listed.
    void walk(const te::index_folders& folders, const std::atomic<std::uint32_t>* generation,
              std::uint32_t generation_value, bool show_hidden, scan_feed* feed);
    // Reads the files of `feed` on `threads` reading threads until it is
    // closed and empty (`beside_walk`: one of them starts only once it is
    // closed); the number stored.
    std::int32_t scan_files(scan_feed& feed, std::size_t threads, const std::atomic<std::uint32_t>* generation,
                            std::uint32_t generation_value, bool beside_walk = false);
    // Signals the maintenance event and sets the progress figures after a scan.
    void end_scan(std::int32_t stored);
    // The folders of the running index_and_scan (null when none runs: the
    // items still awaiting it are let go).
    void set_pass_folders(const te::index_folders* folders);
    // True, with `shown` noted as awaiting the pass, when the running
    // index_and_scan will read it: a local photo, video or audio file in
    // its folders whose `key` has no stored properties yet, last written
    // before the pass began (a later version may not be the one its walk
    // listed; a note left for an older version is dropped).
    bool await_pass(const file_snapshot& shown, const item_row_key& key);
    // Posts what the pass read of `path` (as `key`) to its awaiting item.
    void give_awaited(const file_path& path, const item_row_key& key, const prop::set& properties,
                      const image_signature& signature, const pix::image& picture);
    // Reads the file `name` of `job`'s folder into the index; false when it
    // is no longer listed.
    [[nodiscard]] bool scan_file(const shown_folder& job, str::cached name);
    // Calls `then` with `properties` completed with their place names: at
    // once when they need none, else on the locations thread after the
    // lookup of their coordinates.
    void with_place_names(prop::set properties, std::function<void(const prop::set&)> then);
    // How far the refresh of one folder went: the files it read, and
    // whether a newer request or the deadline stopped it.
    struct folder_refreshed {
        std::int32_t read = 0;
        bool stopped = false;
    };
    // Refreshes `items` (all of `folder`) on the reading threads of
    // `readers`, a batch at a time, each batch given in order, until a newer
    // request or `deadline` (whole seconds) stops it.
    folder_refreshed refresh_folder(const item_assembler& assembler, folder_path folder,
                                    const std::vector<const file_snapshot*>& items, refresh_readers& readers,
                                    std::int64_t deadline, const std::atomic<std::uint32_t>* generation,
                                    std::uint32_t generation_value);
    // What a refresh of `shown` finds, from its folder's listing and, when
    // its file changed, a read of it (any reading thread; nothing is given
    // yet); nothing when the file is no longer listed.
    [[nodiscard]] std::optional<refreshed_file> refresh_file(const shown_folder& job, const file_snapshot& shown);
    // Reads the changed file `path` of `shown` again, through the desktop
    // where the program reads no such file itself: `before` with the values
    // read (the scan stamped now) and the embedded picture when complete;
    // none when the read failed.
    [[nodiscard]] std::optional<file_read> read_again(const shown_folder& job, const file_snapshot& shown,
                                                      const file_path& path, file_read before);
    // Hands what a refresh found to the item on the UI thread (its listing,
    // and after a read its thumbnail and signature) and, after a read, its
    // values with their place names to the item and the index of `folder`.
    void give_refreshed(folder_path folder, const file_snapshot& shown, const refreshed_file& found);
    [[nodiscard]] bool load_file_thumbnail(const shown_folder& job, const file_snapshot& shown, const thumbnail_options& options);
    // Gives the cloud listing item `shown` the thumbnail options.cloud
    // gives it (its signature made by `reader`). A failure, the item's
    // thumbnail then marked failed, when there is no such source (ENOTSUP)
    // or it gave no complete picture (ENOENT).
    [[nodiscard]] platform::result<void> load_cloud_thumbnail(pix::codecs& reader, const file_snapshot& shown,
                                                              const thumbnail_options& options);
    // Posts `picture` (stamped with the item's modified time), `signature`
    // and `properties` (LastThumbnailLoad set to now) to the item and
    // stores them in the index.
    void give_thumbnail(const file_snapshot& shown, const pix::image& picture,
                        const image_signature& signature, prop::set properties);

    item_index_state& m_index;
    async_strategy& m_async;
    unsigned m_reading_threads;
    const clock_i& m_clock;
    indexing_progress m_progress;
    std::atomic<std::uint32_t> m_pass_generation{0};

    struct awaited_item {
        item_row_key key;
        std::weak_ptr<file_item> item;
    };
    std::mutex m_awaiting_mutex;  // guards the three below
    const te::index_folders* m_pass_folders = nullptr;
    date_t m_pass_began;  // by m_clock, while m_pass_folders is set
    std::unordered_map<file_path, awaited_item> m_awaiting;
};

}  // namespace te
