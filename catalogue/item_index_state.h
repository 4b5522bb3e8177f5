// catalogue/item_index_state.h: the in-memory picture of everything the
// metadata cache knows: the stored properties and signature of each indexed
// file (by te::item_row_key, so a moved file keeps them), where the indexed
// media files lie, the files of cloud accounts, per-value counters over the
// whole collection, and the queue of rows the database thread must write.
//
// Invariants:
//  1. `stored` holds at most one row per key (a hash map: lookups cost the
//     same at any size, and a first index of many files is never
//     quadratic); a
//     local file lives there and in `paths`, a cloud file (a non-empty
//     CloudAccountId) only in `cloud`.
//  2. The counters always equal the sum over every stored row and cloud
//     entry (prop::set::count_values); a counter whose count falls to 0 is
//     kept but never reported.
//  3. `paths` holds at most one row per (folder, name), byte for byte.
//  4. Every update also queues a pending row and signals the database
//     maintenance event; the database thread takes the whole queue at once.
//
// Locks: `rows_lock` (reader/writer, not recursive) guards everything but
// the pending rows, which `pending_mutex` guards alone. When both are held,
// rows_lock comes first. Never call back into the index while a walk
// function below runs under its lock. Any thread.
#pragma once

#include "catalogue/cloud_entries.h"
#include "catalogue/cloud_item_info.h"
#include "catalogue/duplicate_keys.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_flag_map.h"
#include "catalogue/item_row_key.h"
#include "catalogue/item_set.h"
#include "catalogue/item_summary.h"
#include "catalogue/query_result.h"
#include "foundation/app_context.h"
#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "foundation/no_copy.h"
#include "foundation/work_crew.h"
#include "media/image_signature.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "platform/read_write_lock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace te {

class file_item;
class item_path_index;
struct index_folders;
struct search_t;

// One file's metadata as the index and the database exchange it.
struct stored_row {
    item_row_key key;
    prop::set properties;
    image_signature signature;
};

// One row the database thread must write.
struct pending_row {
    prop::set properties;
    pix::image thumbnail;  // empty: leave the stored thumbnail as it is
    image_signature signature;
    bool superseded = false;  // the row of an older version of a file: delete it
};

struct row_key_hash {
    std::size_t operator()(const item_row_key& key) const;
};

using pending_rows = std::unordered_map<item_row_key, pending_row, row_key_hash>;

// The row key of a cloud file, made from its FileName, Created and Size.
item_row_key cloud_row_key(const prop::set& properties);

// The key a file item is stored under: a cloud listing item's (`origin`
// origin_cloud_listing) from `properties` (cloud_row_key), any other's
// from its `name`, `modified` time and `size`.
item_row_key stored_key_of(std::int32_t origin, str::cached name, std::uint64_t modified, std::uint64_t size,
                           const prop::set& properties);

// True when `properties` belong to a cloud file (non-empty CloudAccountId).
bool is_cloud_properties(const prop::set& properties);

// The inputs of a query besides the search itself; all read only during
// the query and owned by the caller.
struct query_inputs {
    const item_path_index* shown = nullptr;   // items to reuse; null: none
    const index_folders* folders = nullptr;   // null: no indexed folders
    const item_flag_map* flags = nullptr;     // null: no flags
    const std::atomic<std::uint32_t>* generation = nullptr;  // null: never cancelled
    std::uint32_t generation_value = 0;
    bool show_hidden = false;                 // the "Hidden" setting
};

class item_index_state : public no_copy, public assembler_index_i {
public:
    // An empty index of the run `context` (its maintenance event is
    // signalled on every update; its closing flag, events and indexing
    // counter steer queries). `context` outlives the index.
    explicit item_index_state(app_context& context);
    ~item_index_state() override;

    // ---- Loading and writing back (database thread).

    // Makes `rows` (any order; one row per key, later duplicates dropped)
    // the stored rows and `cloud` the cloud entries (an entry already held
    // stays), and counts them all anew. `paths` and the pending rows stay.
    // `helpers` threads share the work (0: the calling thread does it all;
    // the result is the same).
    void install_loaded_rows(std::vector<stored_row> rows, std::vector<cloud_item_info> cloud,
                             unsigned helpers = work_crew::helpers_for(3));

    // The same in steps, while a load still reads rows (index_row_loader.h).
    class row_loader;

    // Every pending row, taken out at once; the index is left with none.
    pending_rows take_pending_rows();

    // Puts rows taken by take_pending_rows back after they could not be
    // written; a row queued meanwhile under the same key stays (it is newer).
    void return_pending_rows(pending_rows rows);

    // Queues every stored row again (its properties and signature, no
    // thumbnail), after the database file was made anew; a row already
    // queued stays as it is. Cloud entries are not queued.
    void requeue_all();

    // ---- Updates (any thread).

    // Stores one file: its properties (counters adjusted) and signature
    // under `key`, its path row in `folder` (a cloud file, by its
    // properties, goes to the cloud entries instead), then queues the row
    // with `thumbnail` and signals the maintenance event.
    void update_properties(folder_path folder, const item_row_key& key, const prop::set& properties,
                           const image_signature& signature, const pix::image& thumbnail);

    // update_properties with the item's folder, key (name, modified, size;
    // a cloud item's FileName, Created, Size), properties, signature and
    // thumbnail.
    void update_item(const file_item& item);

    // The same with the values given in place of the item's own, for a
    // worker that has posted them to the item but cannot wait for it.
    void update_item(const file_item& item, const prop::set& properties, const image_signature& signature,
                     const pix::image& thumbnail);

    // Merges one listing of a cloud account: new files are added; a known
    // file takes the listed values but keeps its own preserved values
    // (LastScan, LastThumbnailLoad, MediaPosition, ...). Every listed file
    // is queued; the maintenance event is signalled once.
    void add_cloud_items(const std::vector<cloud_item_info>& listed);

    // Makes the path rows exactly `rows` (folder, key), each not missing,
    // after a walk of the indexed folders; a later row of the same folder
    // and name wins.
    void replace_paths(const std::vector<std::pair<folder_path, item_row_key>>& rows);

    // ---- Lookups (any thread; each holds the lock shared while it runs).

    // A copy of the stored row of `key`; none when it has none.
    [[nodiscard]] std::optional<stored_row> find_stored_row(const item_row_key& key) const;

    // True when `key` has a stored row with properties: the indexer need
    // not read its file.
    [[nodiscard]] bool has_stored_properties(const item_row_key& key) const;

    // The names of `keys` that have no stored row with properties (the
    // files the indexer must read), in their order; the lock is taken once.
    std::vector<str::cached> names_to_read(const std::vector<item_row_key>& keys) const;

    // The Duration (seconds) and Created date of `key`'s stored row, for
    // folder summaries; 0 and the zero date when it has none.
    struct summary_facts {
        std::int32_t duration = 0;
        date_t created;
    };
    summary_facts summary_info(const item_row_key& key) const;

    // The files the indexer still has to read: every path row whose key has
    // no stored row, or one with no properties, grouped by folder (folders
    // in path order, names in the order of their path rows).
    using files_by_folder = std::vector<std::pair<folder_path, std::vector<str::cached>>>;
    files_by_folder files_to_scan() const;

    // The number of path rows.
    std::size_t path_count() const;

    // The number of stored (local) rows, and of cloud entries.
    std::size_t stored_count() const;
    std::size_t cloud_count() const;

    // The keys of every path row of `folder`.
    std::vector<item_row_key> rows_of_folder(folder_path folder) const;

    // Every path row of every folder, in path order: (folder, key, missing).
    struct path_entry {
        folder_path folder;
        item_row_key key;
        bool missing = false;
    };
    std::vector<path_entry> path_rows() const;

    // The values counted under the key named `key_name` (byte for byte;
    // "Year" for the years of Created) with the number of files holding
    // each; values no file holds any more are left out.
    std::unordered_map<str::cached, int> value_counts_of(const char* key_name) const;

    // The summary of every file holding the counted value (key name, value
    // text); an empty summary when no file holds it.
    item_summary counter_summary(const char* key_name, const char* value) const;

    // Adds to `counts` 1 for every path row under its folder text.
    void count_values(std::unordered_map<std::string, int>& counts) const;

    // Adds to `counts` 1 per stored file (and cloud entry) and distinct
    // non-empty text value of `k` it holds (every tag, for a Tag key);
    // values that are not texts count by their display text.
    void distinct_values(const prop::key* k, std::unordered_map<std::string, int>& counts) const;

    // Adds every counted value of every stored row and cloud entry to
    // `counts` (prop::set::count_value_words), for the search suggestions.
    void count_value_words(prop::value_word_counts& counts) const;

    // The same counts read from the value counters, without a walk over
    // the rows: every counted value that some file holds, with the number
    // of files (and cloud entries) holding it.
    prop::value_word_counts value_counts() const;

    // A number that changes whenever the stored rows, the cloud entries,
    // their counters or the path rows change (it never changes back), so
    // that tables made from the index are made again only after a change.
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }

    // ---- Queries (item_queries.cpp).

    // Bits a query adds to the run's feature usage (app_context).
    static constexpr std::uint64_t feature_names_folders = 0x100;
    static constexpr std::uint64_t feature_text_term = 0x200;
    static constexpr std::uint64_t feature_property_term = 0x400;
    static constexpr std::uint64_t feature_presence_term = 0x800;
    static constexpr std::uint64_t feature_recursive_folder = 0x1000;
    static constexpr std::uint64_t feature_related_file = 0x2000;

    // The items `query` finds: the folders it names (or every indexed
    // folder, recursively, without the excluded ones, then the cloud
    // files), joined with the stored rows, tested with the query, folded,
    // with their duplicates counted and their flags set. Waits for the
    // database-ready event when the query needs stored properties; returns
    // what it has when the run closes or the generation moves on. Adds the
    // query's feature bits (above) to the run's feature usage: the folder
    // and related-file bits at once, the term bits once the walk is done.
    // Never writes the shown items of `inputs`: the files among them that
    // it finds again stand as staged copies in the result until its
    // apply() runs on the user-interface thread (see query_result.h).
    query_result query_items(const search_t& query, const query_inputs& inputs);

    // Sets each file's `duplicates`: the number of distinct paths (indexed
    // files, cloud entries and the files themselves) that share its name
    // and size, have a similar signature, the same album artist and title,
    // or the same camera, file name and day of creation.
    void find_duplicates(const std::vector<std::shared_ptr<file_item>>& files) const;

    // The summary of the indexed files `query` finds, from the index alone:
    // a lone year or key:value term answers from its counter; a query with
    // a flag term, or an empty query, gives an empty summary. With `scope`,
    // a query without folders counts only files in `scope`'s folders, as
    // query_items searches only there (the counters cover every file, so
    // such a count walks the rows).
    item_summary summary_of(const search_t& query, const index_folders* scope = nullptr) const;

    // The helper threads that a walk over every path row or cloud entry
    // (summaries, cloud matches) may use beside the calling thread: one
    // less than the hardware threads unless set; 0 walks on the calling
    // thread alone. Any thread.
    void set_query_helpers(unsigned helpers) { m_query_helpers.store(helpers, std::memory_order_relaxed); }

    // ---- assembler_index_i (the item assembler's lasting effects).
    void mark_missing(folder_path folder, const std::vector<str::cached>& listed_names) override;
    [[nodiscard]] std::optional<prop::set> cached_sidecar(const file_path& path, std::int32_t last_write) override;
    void store_sidecar(const file_path& path, const prop::set& properties) override;

    app_context& context() const { return m_context; }

private:
    struct stored_value {
        prop::set properties;
        image_signature signature;
        lazy_duplicate_keys keys;  // of the two above
    };
    struct path_key_less {
        bool operator()(const std::pair<folder_path, str::cached>& a,
                        const std::pair<folder_path, str::cached>& b) const;
    };
    struct path_value {
        item_row_key key;
        std::atomic<bool> missing{false};  // written under rows_lock shared
    };
    using counter_map = std::unordered_map<prop::value_key_t, item_summary, prop::value_key_hash, prop::value_key_eq>;
    using path_map = std::map<std::pair<folder_path, str::cached>, path_value, path_key_less>;

    // The path rows, each with its stored row (null when there is none),
    // flat and in the order of the stored rows in memory: walking every path row through the map node by node and
    // looking each key up in the hash map costs two or three cache misses a
    // row, which dominates a summary. Rebuilt on demand after the path rows
    // or the set of stored rows changed; the stored rows it points to stay
    // where they are until the stored map is swapped, which also makes the
    // copy stale. Read under rows_lock shared.
    struct path_snapshot_row {
        file_path path;              // the row's folder and name
        item_row_key key;            // the path row's
        const path_value* value;     // the row in the map (for its missing flag)
        const stored_value* stored;  // null: nothing stored under the row's key
    };
    using path_snapshot = std::vector<path_snapshot_row>;
    // The current snapshot; under rows_lock shared (or exclusive).
    std::shared_ptr<const path_snapshot> snapshot_of_paths() const;
    // Marks the snapshot stale; under rows_lock exclusive.
    void paths_changed()
    {
        ++m_rows_version;
        contents_changed();
    }
    // Moves generation() on; under rows_lock exclusive, after the change.
    void contents_changed() { m_generation.fetch_add(1, std::memory_order_release); }

    // Under rows_lock exclusive. store_local gives the key of the row it
    // dropped (see drop_superseded), if any.
    void store_cloud(const prop::set& properties, const image_signature& signature);
    [[nodiscard]] std::optional<item_row_key> store_local(folder_path folder, const item_row_key& key, const prop::set& properties,
                                            const image_signature& signature);
    // Drops the stored row `old` and its counts when no path row holds it
    // any more: its file was written anew under another key, and the older
    // version's values (a removed tag) must no longer be counted or
    // offered. True when it was dropped.
    bool drop_superseded(const item_row_key& old);
    void recount(const item_row_key& key, const prop::set& old_properties, const prop::set& new_properties);
    // The counters of one value (prop::counted_values_of) by its key and
    // value bits. A collection repeats its values (a few cities, ratings,
    // days), and making a value's text and hashing it without regard to
    // case is most of the cost of counting it, so the last counters found
    // are kept in a direct-mapped table beside the counter map. Counters
    // are never erased, so the kept pointers stay valid as long as their
    // map; a table goes with its map.
    struct counted_value {
        const prop::key* key = nullptr;
        std::uint64_t bits = 0;
        int count = 0;
        item_summary* counters[2] = {nullptr, nullptr};
    };
    static constexpr std::size_t counter_cache_size = 4096;
    static const counted_value& counters_of(counter_map& counters, counted_value* cache, const prop::key_val& e);

    // Adds (`add` false: removes) the row in each counter of `counters` of
    // its counted values (prop::set::count_values, the row read once);
    // `cache` is the table of `counters` (counter_cache_size entries).
    static void count_row(counter_map& counters, counted_value* cache, const item_row_key& key,
                          const prop::set& properties, bool add);
    // The same on the index's own counters, under rows_lock exclusive.
    void count_row(const item_row_key& key, const prop::set& properties, bool add);
    // Adds (removes) one row's share in the counters of one value.
    static void add_share(const counted_value& counted, const item_summary::row_share& share, bool add);

    using stored_map = std::unordered_map<item_row_key, stored_value, row_key_hash>;
    // Makes `loaded` the stored rows and `counters` their counters, then
    // adds the `cloud` entries not held yet (see install_loaded_rows).
    void swap_in_loaded(stored_map& loaded, counter_map& counters, std::vector<cloud_item_info> cloud);
    void queue(const item_row_key& key, pending_row row);

    // Under rows_lock shared: calls `visit` with every stored row's and
    // cloud entry's properties.
    void for_each_properties(const std::function<void(const prop::set&)>& visit) const;

    // Query helpers (item_queries.cpp).
    // The parts to walk `rows` rows in (see set_query_helpers).
    std::size_t parts_for(std::size_t rows) const;
    void load_related(const search_t& query, const query_inputs& inputs, struct search_matcher& matcher);
    void add_cloud_matches(const struct search_matcher& matcher, const query_inputs& inputs, query_result& out) const;

    app_context& m_context;
    mutable std::recursive_mutex m_pending_mutex;
    mutable platform::read_write_lock m_rows_lock;
    stored_map m_stored;  // one row per key
    path_map m_paths;
    pending_rows m_pending;
    std::unordered_map<file_path, prop::set> m_xmp_cache;
    counter_map m_counters;
    std::unique_ptr<counted_value[]> m_counter_cache;  // see counters_of
    std::uint64_t m_rows_version = 0;  // see paths_changed
    mutable std::mutex m_snapshot_mutex;  // guards the two below; taken inside rows_lock
    mutable std::shared_ptr<const path_snapshot> m_snapshot;
    mutable std::uint64_t m_snapshot_version = 0;
    cloud_entries m_cloud;  // the files of the cloud accounts
    std::atomic<unsigned> m_query_helpers;  // see set_query_helpers
    std::atomic<std::uint64_t> m_generation{0};  // see generation()

    friend class query_walk;
};

}  // namespace te
