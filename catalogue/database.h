// catalogue/database.h: the metadata cache, one SQLite file in the data
// folder that remembers, for every media file read, its properties, image
// signature and thumbnail (keyed by te::item_row_key: name, last-write time,
// size), the flag of each flagged path and the answers of web services.
//
// At open the schema (resources/metadata_cache_schema.sql, compiled in) runs
// whole and every stored row is loaded into the item index; later the index
// collects updates as pending rows and flush_writes writes them in one
// transaction. The thumbnails' bytes go to a file of their own
// ("<name>_thumbnails.db" in the thumbnails' folder, by default beside it;
// the program keeps it in its cache folder), attached as "thumbnails", the
// same table over
// 16 KB pages: 4 pages for a thumbnail of 50 KB, where the cache's 2 KB
// pages take 25, each written to the log and copied again by each
// checkpoint); the cache's own table keeps what older versions stored in
// it and is read when the thumbnails' file lacks a key. One transaction
// writes both files; each file is whole after a crash, and a crash between
// their commits leaves at worst a row without its thumbnail (made again
// when shown) or a thumbnail without its row (dropped by the cleanup). A
// thumbnails' file that is no database, or found damaged while the cache's
// own file is sound, is made anew; it is deleted with the cache when that
// is moved aside or reset. The files are opened
// through catalogue/coalescing_vfs.h, which
// writes the write-ahead logs' frames in few large writes, so that one database thread
// keeps up with every core reading files. A file made with other pages
// keeps them (a write-ahead-logged file never changes its page size).
// Stored formats:
//  1. properties BLOB: 6-byte records {key code LE16, value LE32}, in set
//     order, at most 200; a text value is the id of its row in `strings`
//     (0 for an empty text); entries of the Null key or without a value
//     type are not stored.
//  2. hash BLOB: the 64 signature bytes, NULL when all are zero; any other
//     length reads as no signature.
//  3. day numbers (last_indexed, created_date): UTC FILETIME / 864000000000.
// Failure rules: every failed SQLite call counts one error (errors()) and
// the operation goes on; the cause of the last failed write is kept for
// the user (write_failure()). A file that is no database or is corrupt is
// moved aside (renamed, kept) and a new one made with every row that can
// still be read from it (catalogue/database_salvage.h), the user told once
// what was lost. That happens wherever the damage shows: at open, at load,
// and when any later call meets SQLITE_CORRUPT or SQLITE_NOTADB (once the
// public operation that met it has ended; the index then writes every row
// it holds to the new file). A file of 0 bytes is damage too, and after a
// run that did not close the file (its write-ahead log is left) a quick
// check runs when the thread is idle (check_after_unclean_exit). A
// database that cannot be opened leaves the object closed, and every
// operation then does nothing. All SQL takes values through bound
// parameters.
//
// Sources, by table and concern: catalogue/database.cpp (open, schema,
// close, maintenance), database_damage.cpp (a damaged file replaced),
// database_load.cpp, database_rows.cpp (item_properties and the row
// flush), database_thumbnails.cpp, database_flags.cpp,
// database_web_cache.cpp, database_statement.cpp, database_format.cpp.
//
// Threads: one database thread owns the object and calls everything but
// errors() and the constructor; open() signals the run's database-ready
// event on every path, so no waiter waits for ever.
#pragma once

#include "catalogue/item_flag_map.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_row_key.h"
#include "foundation/app_context.h"
#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace te {

class drawable_item;
class item_set;
class work_crew;

// The database file's base name in the data folder.
inline constexpr char metadata_cache_name[] = "tessavorin_metadata_cache";

// The most property records one row stores.
inline constexpr std::size_t max_stored_properties = 200;

// Text ids of the strings table, both ways. The table gives its rows ids
// from 1 up, so texts are held in a vector by id; an id far past the count
// (a crafted file) goes to a side map. The way from text to id is needed
// only to write, so it is built on its first use.
class string_table {
public:
    // Records `text` under `id` (replacing what the id held).
    void add(std::uint32_t id, str::cached text);
    // Forgets `id` and its text.
    void erase(std::uint32_t id);
    void clear();

    // The text of `id`; null when the table has none. Any thread, while no
    // other thread changes the table.
    const str::cached* text_of(std::uint32_t id) const;

    // The id of `text` (the lowest, should two ids hold it); 0 when the
    // table has none.
    std::uint32_t id_of(str::cached text);

private:
    std::vector<str::cached> m_dense;   // by id
    std::vector<bool> m_present;        // by id: m_dense holds a text
    std::map<std::uint32_t, str::cached> m_sparse;  // ids past the dense ones
    std::unordered_map<str::cached, std::uint32_t> m_ids;  // empty until id_of
    bool m_ids_built = false;
};

// Decodes a properties BLOB; nothing when it is malformed: a length that is
// not a multiple of 6, a key code no key has, or a non-zero text id the
// table lacks. Such a row is skipped at load, so its file is read again.
[[nodiscard]] std::optional<prop::set> decode_properties(std::span<const std::uint8_t> bytes, const string_table& strings);

// The signature of a hash BLOB: all zero for none (empty), its bytes when
// exactly 64; nothing for any other length.
[[nodiscard]] std::optional<image_signature> decode_signature(std::span<const std::uint8_t> bytes);

class database : public no_copy {
public:
    // A prepared statement from the database's cache, by its SQL text; a
    // failed prepare leaves it null and every call then does nothing. Binds
    // do not copy: the caller keeps texts and blobs alive until the
    // statement is destroyed. On destruction it is reset and its bindings
    // cleared. Failures count one error each.
    class statement : public no_copy {
    public:
        statement(database& db, const char* sql);
        ~statement() override;

        void bind_text(int index, const char* text);
        void bind_int(int index, std::int32_t value);
        void bind_int64(int index, std::int64_t value);
        void bind_blob(int index, const void* bytes, std::size_t size);  // null: NULL
        void bind_null(int index);

        // True while a row comes; the end of rows with a result other than
        // "done" counts one error.
        bool step();
        // Steps through every row; true when it ended with "done".
        [[nodiscard]] bool run();
        // Reset and clear the bindings, for the next use in a loop.
        void reset();
        // The result of the last step (SQLITE_ROW, SQLITE_DONE or a
        // failure); 0 before the first.
        int result() const { return m_result; }

        std::int32_t column_int(int index) const;
        std::int64_t column_int64(int index) const;
        const char* column_text(int index) const;  // "" for NULL
        std::span<const std::uint8_t> column_blob(int index) const;

    private:
        database& m_db;
        sqlite3_stmt* m_handle;
        int m_result = 0;  // of the last step
    };

    // A closed database that feeds `index`; `context` gives the job
    // counters and the ready event. `fs` moves a corrupt file aside and
    // deletes the file on reset. `vfs` names the SQLite file system below
    // the gathering one (null: the default one); tests pass one that fails
    // on purpose.
    database(item_index_state& index, app_context& context, platform::write_fs_i& fs = platform::system_write_fs(),
             const char* vfs = nullptr);
    virtual ~database();

    // Opens (creating it when missing) `folder`/`name` with the extension
    // replaced by ".db", applies the schema and loads the stored rows into
    // the index; a corrupt file is first moved aside. Signals the
    // database-ready event on every path. A file that cannot be opened or
    // created leaves the database closed. Throws std::runtime_error("Failed
    // to create database") when the schema cannot be applied.
    void open(folder_path folder, std::string_view name);

    // Opens the stored path again (after close); as open.
    void create();

    // Writes the pending rows, then closes; nothing when closed.
    void close();

    bool is_open() const { return m_connection != nullptr; }
    // Why the last open left the database closed: the file and the
    // system's reason ("<path>: Permission denied"); "" after an open that
    // worked.
    const std::string& open_failure() const { return m_open_failure; }
    const file_path& path() const { return m_path; }
    // The thumbnails' file ("<name>_thumbnails.db") in the thumbnails'
    // folder, or beside the cache where it could not be moved; empty
    // without a path.
    file_path thumbnails_path() const;

    // The folder of the thumbnails' file (they can be made again, so they
    // belong in the cache folder); empty, the default: beside the cache.
    // Takes effect at the next open, which moves a file an earlier version
    // left beside the cache there.
    void set_thumbnails_folder(folder_path folder) { m_thumbnails_folder = std::move(folder); }

    // Writes every pending row of the index (properties, signature, and the
    // thumbnail when it is complete) in one transaction, last_indexed =
    // today. A failed commit leaves the stored rows as they were before.
    void flush_writes();

    // Marks the rows of `found` as seen today, then deletes rows not seen
    // for 30 days, web answers older than 7 days, zero flags and thumbnails
    // without a properties row; one transaction. Every few hundred rows it
    // calls the waiting-reads function (see set_waiting_reads) inside the
    // transaction.
    void cleanup(const std::vector<item_row_key>& found);

    // The function a long write calls between its steps, so that the reads
    // a user waits for (stored thumbnails and flags of the first screen) are
    // not held up behind it; empty for none. It runs on the database thread
    // inside the write's transaction: it may read, never write.
    void set_waiting_reads(std::function<void()> run) { m_waiting_reads = std::move(run); }

    // The stored web answer of `key`; empty when there is none.
    std::string read_web_cache(const std::string& key);
    // Stores `value` under `key`, dated today.
    void write_web_cache(const std::string& key, const std::string& value);

    // Empties `out` and fills it with every stored flag; returns it.
    item_flag_map& load_item_flags(item_flag_map& out);
    // The stored flag of `path`; 0 when it has none.
    std::int32_t load_item_flag(const std::string& path);
    // Stores `flag` for `path`.
    void store_item_flag(const std::string& path, std::int32_t flag);

    // The number of rows item_properties holds (what was committed); 0
    // when closed.
    std::int64_t stored_rows();

    // The stored thumbnail of `key`; an empty picture when the key has no
    // name or no row.
    pix::image load_thumbnail(const item_row_key& key);

    // A stored thumbnail found for a shown item, to be given to it on the
    // user-interface thread (which alone writes shown items).
    struct found_thumbnail {
        std::shared_ptr<drawable_item> item;
        pix::image thumbnail;
        std::uint64_t stamp = 0;  // last-write time the thumbnail was made from
    };

    // The stored thumbnails of the folders and files of `shown` that lack a
    // complete one: a file's own, a folder's the first found among the
    // indexed files of the folder and its sub-folders (breadth first, at
    // most 100 folders). Stops when the run closes.
    std::vector<found_thumbnail> load_thumbnails(const item_set& shown);

    // Deletes the file and creates it anew, empty; when the delete worked
    // the error count goes to 0. The index keeps its rows and signatures,
    // and every stored row is queued to be written to the new file.
    void reset();

    // Runs "vacuum;", then closes and opens the file again.
    void compact();

    // Once after a damaged file was replaced: what was kept of it and what
    // was lost, for the user (also written to the log); "" otherwise, and
    // on every later call.
    std::string take_salvage_notice();

    // After a run that ended without closing the file: runs "pragma
    // quick_check" once and replaces a damaged file as at load. Nothing
    // otherwise, and on every later call. For when the thread is idle.
    void check_after_unclean_exit();
    // True while that check is still to run.
    bool needs_check() const { return m_check_pending; }

    // Failed SQLite calls since the start or the last successful reset.
    int errors() const { return m_errors.load(); }
    void count_error() { ++m_errors; }
    // Counts the failed SQLite call that gave `rc`: a corruption result has
    // the file replaced once the running operation ends; a failed write
    // keeps its cause for write_failure().
    void count_error(int rc);

    // Why the last flush could not store its rows ("... : No space left
    // on device"); "" when the last flush stored them (kept in the
    // context's job counters, where the indexing notice reads it). Any
    // thread.
    std::string write_failure() const;

    // The clock of day numbers: FILETIME of now (UTC). Tests inject one.
    void set_clock(std::function<std::uint64_t()> now) { m_now = std::move(now); }

    // The helper threads of a load: as many intern and decode rows while
    // the database thread reads on, and as many store and count them in the
    // index (0: the database thread does it all; the rows loaded are the
    // same). By default one less than the hardware threads, at most 3.
    void set_load_helpers(unsigned helpers) { m_load_helpers = helpers; }

private:
    [[nodiscard]] bool open_connection();
    void close_connection();
    // When only the thumbnails' file is damaged (the cache's own file
    // passes its quick check): makes it anew, empty, and returns true.
    bool remake_damaged_thumbnails();
    // Attaches the thumbnails' file (thumbnails_path) as "thumbnails" and
    // runs its schema; the SQLite result (SQLITE_NOTADB for a file that is
    // no database), detached again unless SQLITE_OK.
    int attach_thumbnails();
    [[nodiscard]] bool apply_schema();
    // Runs the cache's schema, then attaches the thumbnails' file (made
    // anew when it is damaged); the first failing SQLite result, or
    // SQLITE_OK.
    int run_schema();
    // Deletes the thumbnails' file and its log.
    void remove_thumbnails_file();
    // Where the thumbnails' file of this open lies: in the thumbnails'
    // folder, moved there from beside the cache when an earlier version
    // left it there (its log folded in first); beside the cache when that
    // move fails, so nothing is lost.
    file_path place_thumbnails();
    void load();
    // Read the strings table into m_strings, and the rows of
    // item_properties into `loader` (local rows, in table order) and
    // `cloud`, the helpers of `crew` interning and decoding while the
    // database thread steps. A failure (EIO, naming the table and SQLite's
    // message) when the file turned out corrupt; other SQLite failures are
    // counted, and the rows read before them stand.
    [[nodiscard]] platform::result<void> load_strings(work_crew& crew);
    [[nodiscard]] platform::result<void> load_rows(work_crew& crew, item_index_state::row_loader& loader,
                                                   std::vector<cloud_item_info>& cloud);
    // Reads every row of `sql` (prepared for this one use) from `table`;
    // fails as load_strings does.
    [[nodiscard]] platform::result<void> read_all(const char* table, const char* sql,
                                                  const std::function<void(sqlite3_stmt*)>& row);
    // Renames the file (and its log) aside; the name it got, or "" when it
    // could not be kept (the path is then cleared).
    std::string move_aside();
    // Replaces a file that turned out damaged after its load: moves it
    // aside, makes a new one with what can still be read of it and queues
    // every row of the index for it.
    void recover();
    // Marks a public operation running; the outermost one ending recovers
    // a file that turned out damaged meanwhile.
    class operation;
    // The cause of the failed call that gave `rc`, as the user reads it.
    std::string cause_of(int rc) const;
    // True when `rc` says only that a file could not be opened or made.
    static bool is_refusal(int rc);
    // The system's reason why the file cannot be opened for writing, after
    // such a failure whose system error was `system`; asks the write
    // interface where SQLite's own error hides it. With no connection open.
    std::string refusal_cause(int system);
    // Opens the file for writing and makes a file beside it through the
    // write interface; the system's reason of the first that fails, "" when
    // both work.
    std::string why_not_writable();
    // Keeps `text` as the last write failure ("" for none).
    void set_write_failure(std::string text);
    // Copies the readable rows of the damaged file `aside` ("" for none)
    // into the new open file and keeps the summary for the user.
    void salvage(const std::string& aside);
    std::int32_t today() const;
    void execute(const char* sql);
    std::size_t encode_properties(const prop::set& properties, std::uint8_t* out);
    // Inside the flush's transaction: store the properties of `rows` (last
    // indexed on `day`; a superseded row is deleted), then their complete
    // thumbnails; false when a step failed so that nothing may be committed.
    [[nodiscard]] bool write_property_rows(const pending_rows& rows, std::int32_t day);
    [[nodiscard]] bool write_thumbnail_rows(const pending_rows& rows);
    std::uint32_t string_id(str::cached text);
    sqlite3_stmt* prepare(const char* sql);
    void refresh_cache_size();

    item_index_state& m_index;
    app_context& m_context;
    platform::write_fs_i& m_fs;
    const char* m_vfs;
    std::recursive_mutex m_mutex;
    string_table m_strings;
    std::vector<std::uint32_t> m_strings_added;  // ids added by the running flush
    file_path m_path;
    folder_path m_thumbnails_folder;  // see set_thumbnails_folder
    file_path m_thumbnails_path;      // of this open, see place_thumbnails
    sqlite3* m_connection = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;  // by SQL text, byte for byte
    std::atomic<int> m_errors{0};
    std::string m_salvage_notice;  // of the last damaged file replaced, until taken
    bool m_corrupt = false;        // a call met SQLITE_CORRUPT or SQLITE_NOTADB since the last open
    int m_depth = 0;               // public operations running (nested through the waiting reads)
    bool m_check_pending = false;  // the last run left its write-ahead log: quick check at idle
    std::string m_last_cause;     // of the last failed call, as the user reads it
    int m_last_code = 0;           // its SQLite result
    int m_last_system = 0;         // and its system error (0 for none)
    std::string m_open_failure;    // see open_failure()
    std::function<std::uint64_t()> m_now;
    std::function<void()> m_waiting_reads;  // see set_waiting_reads
    unsigned m_load_helpers;
};

}  // namespace te
