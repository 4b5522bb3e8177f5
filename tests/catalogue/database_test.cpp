// The metadata cache database on real SQLite files: stored formats and
// their limits, loading into the index, cleanup with an injected clock,
// flags, web answers and thumbnails, reset, corrupt files moved aside,
// malformed rows skipped, and failed commits (through a faulty SQLite file
// system) that leave the stored rows as they were.
#include "catalogue/database.h"

#include "catalogue/coalescing_vfs.h"
#include "catalogue/database_salvage.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "foundation/error_log.h"
#include "platform/faulty_write_fs.h"
#include "platform/file_system.h"
#include "support/faulty_sqlite_vfs.h"
#include "support/forwarding_write_fs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace {

constexpr std::uint64_t day_ticks = te::date_t::ticks_per_day;

te::item_row_key key(const char* name, std::uint64_t modified = 1000, std::int64_t size = 10)
{
    return {str::string_pool::instance().intern(str::text_range(name)), modified, size};
}

te::image_signature signature(std::uint8_t fill)
{
    te::image_signature s;
    s.bytes.fill(fill);
    return s;
}

prop::set titled(const char* title, int rating = 0)
{
    prop::set set;
    set.set_string(prop::title, title);
    if (rating)
        set.set_int(prop::rating, rating);
    return set;
}

// A small picture the image scanner recognises (a 1x1 PNG).
pix::image tiny_png()
{
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
        0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    te::blob blob;
    blob.assign(bytes, sizeof bytes);
    return pix::image(std::move(blob));
}

// A thumbnail of `size` bytes that do not compress, different for each
// `seed`: some 25 log frames of 2 KB pages.
pix::image big_thumbnail(std::uint32_t seed, std::uint32_t size = 50 * 1024)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::uint8_t& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    te::blob blob;
    blob.assign(bytes.data(), size);
    return pix::image(std::move(blob), 160, 120, pix::format_jpeg);
}

bool same_bytes(const pix::image& a, const pix::image& b)
{
    return a.bytes().size() == b.bytes().size() &&
           std::equal(a.bytes().data(), a.bytes().data() + a.bytes().size(), b.bytes().data());
}

// One run: a context, an index and a database over a scratch folder.
struct run_state {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db;

    explicit run_state(platform::write_fs_i& fs = platform::system_write_fs(), const char* vfs = nullptr)
        : db(index, context, fs, vfs)
    {
    }
};

struct Database : testing::Test {
    test_support::temp_folder dir;
    test_support::faulty_sqlite_vfs faulty_sqlite;  // outlives every run
    std::unique_ptr<run_state> run = std::make_unique<run_state>();

    std::string db_path() const { return dir / "tessavorin_metadata_cache.db"; }
    std::string thumbnails_path() const { return dir / "tessavorin_metadata_cache_thumbnails.db"; }

    void open() { run->db.open(te::folder_path(dir.path()), te::metadata_cache_name); }

    // Closes this run and opens the file in a new one, as the next start.
    void restart(const char* vfs = nullptr)
    {
        run.reset();
        run = std::make_unique<run_state>(platform::system_write_fs(), vfs);
        open();
    }

    void store(const char* name, const prop::set& properties, std::uint8_t fill = 0,
               const pix::image& thumbnail = {})
    {
        run->index.update_properties(te::folder_path("/photos"), key(name), properties, signature(fill), thumbnail);
    }

    // Whether `name` has a stored row, copied into the outputs.
    bool find(const char* name, prop::set& properties, te::image_signature& sig)
    {
        const auto stored = run->index.find_stored_row(key(name));
        if (stored) {
            properties = stored->properties;
            sig = stored->signature;
        }
        return stored.has_value();
    }

    // Runs SQL on the file with a second connection (the shape of rows
    // written by the program, or rows no version of it writes).
    // (In the file `file`; "" for the cache's own.)
    std::int64_t query_int(const std::string& sql, const std::string& file = "")
    {
        std::int64_t value = -1;
        query(sql, [&](sqlite3_stmt* st) { value = sqlite3_column_int64(st, 0); }, file);
        return value;
    }

    std::string query_text(const std::string& sql, const std::string& file = "")
    {
        std::string value;
        query(sql, [&](sqlite3_stmt* st) { value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); }, file);
        return value;
    }

    // Calls `read` with the first row of `sql`, when there is one.
    void query(const std::string& sql, const std::function<void(sqlite3_stmt*)>& read, const std::string& file = "")
    {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open((file.empty() ? db_path() : file).c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        if (sqlite3_step(st) == SQLITE_ROW)
            read(st);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }

    void execute(const std::string& sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db_path().c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
};

TEST_F(Database, CreatesTheFileAndReopensItUnchanged)
{
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_TRUE(run->context.events.database_ready.try_wait());
    store("a.jpg", titled("x", 3), 7);
    run->db.flush_writes();
    EXPECT_EQ(run->context.jobs.items_saved.load(), 1);
    EXPECT_GT(run->context.jobs.cache_size.load(), 0);
    EXPECT_EQ(query_int("select count(*) from sqlite_master where type='table' and name in ('strings', "
                        "'item_properties', 'item_thumbnails', 'web_service_cache', 'item_flags')"),
              5);
    for (int start = 0; start < 2; ++start) {
        restart();
        prop::set properties;
        te::image_signature sig;
        ASSERT_TRUE(find("a.jpg", properties, sig)) << "start " << start;
        EXPECT_EQ(properties, titled("x", 3));
        EXPECT_EQ(sig, signature(7));
    }
    EXPECT_EQ(run->db.errors(), 0);
}

// A file written anew moves its path to a new row; the row of its older
// version goes from the index's counts and from the file, unless a copy of
// that version elsewhere still holds it.
TEST_F(Database, TheRowOfAVersionNoPathHoldsGoesFromTheCountsAndTheFile)
{
    open();
    const te::folder_path photos("/photos"), copies("/copies");
    prop::set tagged = titled("x");
    tagged.set_text(prop::tag, str::string_pool::instance().intern("gone"));
    run->index.update_properties(photos, key("a.jpg", 1000), tagged, {}, {});
    run->index.update_properties(copies, key("a.jpg", 1000), tagged, {}, {});
    run->db.flush_writes();
    const auto gone_count = [this] {
        const auto counts = run->index.value_counts_of(prop::tag->name);
        const auto found = counts.find(str::string_pool::instance().intern("gone"));
        return found == counts.end() ? 0 : found->second;
    };
    const std::string rows_of_a = "select count(*) from item_properties where name='a.jpg'";
    ASSERT_EQ(gone_count(), 1) << "one row for both paths";

    run->index.update_properties(photos, key("a.jpg", 2000), titled("x"), {}, {});
    run->db.flush_writes();
    EXPECT_EQ(gone_count(), 1) << "the copy still holds the older version";
    EXPECT_EQ(query_int(rows_of_a), 2);

    run->index.update_properties(copies, key("a.jpg", 2000), titled("x"), {}, {});
    run->db.flush_writes();
    EXPECT_EQ(gone_count(), 0);
    EXPECT_FALSE(run->index.find_stored_row(key("a.jpg", 1000)));
    EXPECT_EQ(query_int(rows_of_a), 1);
    restart();
    EXPECT_EQ(gone_count(), 0) << "the next start does not load it again";
    EXPECT_EQ(run->db.errors(), 0);
}

// The cache tells what the user keeps: its file is its owner's only, also
// one an earlier version left readable to others.
TEST_F(Database, TheFileIsReadableByItsOwnerOnly)
{
    const auto mode = [this] { return std::filesystem::status(db_path()).permissions() & std::filesystem::perms::all; };
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_EQ(mode(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    run.reset();
    std::filesystem::permissions(db_path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    run = std::make_unique<run_state>();
    open();
    EXPECT_EQ(mode(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A new file gets the schema's pages; a file made with other pages (as an
// earlier version made them) keeps them, and its rows, and takes new rows
// and thumbnails.
TEST_F(Database, NewFilesUseTheSchemaPagesAndOlderFilesKeepTheirs)
{
    struct page_case {
        const char* made_before;  // SQL run on the file before the program opens it; "" for none
        std::int64_t page_size;
    };
    const page_case cases[] = {
        {"", 2048},
        {"PRAGMA page_size = 16384; PRAGMA journal_mode = WAL; "
         "CREATE TABLE item_flags (path TEXT NOT NULL PRIMARY KEY, flag INTEGER NOT NULL); "
         "INSERT INTO item_flags VALUES ('/photos/old.jpg', 2);",
         16384},
    };
    for (const page_case& c : cases) {
        SCOPED_TRACE(c.page_size);
        run.reset();
        std::filesystem::remove(db_path());
        std::filesystem::remove(db_path() + "-wal");
        std::filesystem::remove(db_path() + "-shm");
        if (*c.made_before)
            execute(c.made_before);
        run = std::make_unique<run_state>();
        open();
        ASSERT_TRUE(run->db.is_open());
        store("a.jpg", titled("x", 3), 7, tiny_png());
        run->db.flush_writes();
        restart();
        EXPECT_EQ(query_int("pragma page_size"), c.page_size);
        EXPECT_EQ(query_text("pragma journal_mode"), "wal");
        prop::set properties;
        te::image_signature sig;
        ASSERT_TRUE(find("a.jpg", properties, sig));
        EXPECT_EQ(properties, titled("x", 3));
        EXPECT_EQ(sig, signature(7));
        EXPECT_EQ(run->db.load_thumbnail(key("a.jpg")).width(), 1u);
        if (*c.made_before) {
            EXPECT_EQ(run->db.load_item_flag("/photos/old.jpg"), 2);
        }
        EXPECT_EQ(run->db.errors(), 0);
    }
}

TEST_F(Database, StoresRecordsOfTheStorableTypesOnly)
{
    open();
    prop::set set = titled("x", 3);
    set.insert(prop::key_val::of_int(prop::null, 5));  // no key: never stored
    store("a.jpg", set);
    run->db.flush_writes();
    EXPECT_EQ(query_int("select length(properties) from item_properties"), 12);
    EXPECT_EQ(query_int("select hash is null from item_properties"), 1) << "a zero signature is NULL";
    restart();
    prop::set properties;
    te::image_signature sig = signature(5);
    ASSERT_TRUE(find("a.jpg", properties, sig));
    EXPECT_EQ(properties, titled("x", 3));
    EXPECT_TRUE(sig.is_empty());
}

TEST_F(Database, KeepsTheFirst200ValuesAndEachTextOnce)
{
    open();
    prop::set many;
    for (int i = 0; i < 250; ++i)
        many.set_string(prop::tag, "tag" + std::to_string(1000 + i));
    store("a.jpg", many);
    store("b.jpg", titled("tag1000"));
    run->db.flush_writes();
    EXPECT_EQ(query_int("select length(properties) from item_properties where name='a.jpg'"), 1200);
    EXPECT_EQ(query_int("select count(*) from strings"), 200) << "texts shared across keys and rows";
    restart();
    prop::set properties;
    te::image_signature sig;
    ASSERT_TRUE(find("a.jpg", properties, sig));
    const auto tags = properties.strings_of(prop::tag);
    ASSERT_EQ(tags.size(), 200u);
    EXPECT_STREQ(tags.front(), "tag1000");
    EXPECT_STREQ(tags.back(), "tag1199");
}

TEST_F(Database, CloudRowsLoadAsCloudEntries)
{
    open();
    prop::set cloud = titled("c");
    cloud.set_string(prop::cloud_account_id, "Cloud-1");
    cloud.set_string(prop::id, "remote-7");
    cloud.set_string(prop::file_name, "c.jpg");
    run->index.update_properties(te::folder_path(), te::cloud_row_key(cloud), cloud, {}, {});
    run->db.flush_writes();
    restart();
    EXPECT_EQ(run->index.cloud_count(), 1u);
    EXPECT_EQ(run->index.stored_count(), 0u);
}

TEST_F(Database, CleanupKeepsWhatWasSeenAndDropsTheRest)
{
    open();
    std::uint64_t day = 150000;
    run->db.set_clock([&day] { return day * day_ticks; });
    store("seen.jpg", titled("s"), 0, tiny_png());
    store("unseen.jpg", titled("u"), 0, tiny_png());
    run->db.flush_writes();
    run->db.write_web_cache("old", "answer");
    run->db.store_item_flag("/photos/zero.jpg", 0);
    run->db.store_item_flag("/photos/one.jpg", 1);

    day += 8;
    run->db.write_web_cache("new", "answer");
    run->db.cleanup({key("seen.jpg")});
    EXPECT_EQ(query_int("select last_indexed from item_properties where name='seen.jpg'"), 150008);
    EXPECT_EQ(query_int("select count(*) from item_properties"), 2) << "not yet 30 days";
    EXPECT_EQ(run->db.read_web_cache("old"), "");
    EXPECT_EQ(run->db.read_web_cache("new"), "answer");
    te::item_flag_map flags;
    EXPECT_EQ(run->db.load_item_flags(flags), (te::item_flag_map{{"/photos/one.jpg", 1}}));

    day += 25;  // unseen.jpg last seen 33 days ago
    run->db.cleanup({key("seen.jpg")});
    EXPECT_EQ(query_int("select count(*) from item_properties"), 1);
    EXPECT_EQ(query_int("select count(*) from item_thumbnails", thumbnails_path()), 1) << "its thumbnail went with it";
    EXPECT_TRUE(run->db.load_thumbnail(key("seen.jpg")).is_complete());
    EXPECT_FALSE(run->db.load_thumbnail(key("unseen.jpg")).is_complete());
    EXPECT_EQ(run->db.errors(), 0);
}

TEST_F(Database, RowWithoutThumbnailKeepsTheStoredOne)
{
    open();
    store("a.jpg", titled("first"), 0, tiny_png());
    run->db.flush_writes();
    store("a.jpg", titled("second"));
    run->db.flush_writes();
    const pix::image stored = run->db.load_thumbnail(key("a.jpg"));
    EXPECT_TRUE(stored.is_complete());
    EXPECT_EQ(stored.width(), 1u);
    EXPECT_FALSE(run->db.load_thumbnail(te::item_row_key{}).is_complete());
}

TEST_F(Database, FlagsAndWebAnswersTakeAnyTextAsValue)
{
    open();
    const std::string tricky = "/photos/it's \"quoted\"; DROP TABLE item_flags;--.jpg";
    EXPECT_EQ(run->db.load_item_flag(tricky), 0);
    run->db.store_item_flag(tricky, 2);
    EXPECT_EQ(run->db.load_item_flag(tricky), 2);
    EXPECT_EQ(run->db.load_item_flag("/photos/IT'S \"QUOTED\"; DROP TABLE ITEM_FLAGS;--.JPG"), 0)
        << "paths are byte for byte";
    const std::string key16 = "key   xxxxxxxxxx";
    const std::string paragraph(839, 'p');
    run->db.write_web_cache(key16, paragraph);
    EXPECT_EQ(run->db.read_web_cache(key16), paragraph);
    EXPECT_EQ(run->db.read_web_cache("missing"), "");
}

TEST_F(Database, ResetKeepsTheIndexAndWritesItToTheNewFile)
{
    open();
    store("a.jpg", titled("a"), 4);
    store("b.jpg", titled("b"));
    run->db.flush_writes();
    run->db.store_item_flag("/photos/a.jpg", 1);
    run->db.reset();
    EXPECT_EQ(run->index.stored_count(), 2u) << "the index keeps its rows";
    EXPECT_EQ(query_int("select count(*) from item_flags"), 0) << "a new file";
    run->db.flush_writes();
    restart();
    prop::set properties;
    te::image_signature sig;
    ASSERT_TRUE(find("a.jpg", properties, sig));
    EXPECT_EQ(properties, titled("a"));
    EXPECT_EQ(sig, signature(4)) << "signatures survive a reset";
    EXPECT_EQ(run->index.stored_count(), 2u);
}

TEST_F(Database, CloseTwiceAndCreateAgain)
{
    open();
    store("a.jpg", titled("a"));
    run->db.close();
    run->db.close();
    EXPECT_FALSE(run->db.is_open());
    run->db.create();
    EXPECT_TRUE(run->db.is_open());
    EXPECT_EQ(run->index.stored_count(), 1u) << "close wrote the pending row, create loaded it";
    run->db.compact();
    EXPECT_EQ(run->index.stored_count(), 1u);
    EXPECT_EQ(run->db.errors(), 0);
}

TEST_F(Database, CorruptFileIsMovedAsideAndANewOneMade)
{
    const std::string garbage(4096, 'G');
    dir.write("tessavorin_metadata_cache.db", garbage);
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_TRUE(run->context.events.database_ready.try_wait());
    EXPECT_EQ(test_support::read_file(db_path() + ".corrupt"), garbage) << "kept, never deleted";
    store("a.jpg", titled("a"));
    run->db.flush_writes();
    restart();
    EXPECT_EQ(run->index.stored_count(), 1u);

    // A second corrupt file does not replace the first one kept.
    run.reset();
    dir.write("tessavorin_metadata_cache.db", garbage + "2");
    std::filesystem::remove(db_path() + "-wal");
    run = std::make_unique<run_state>();
    open();
    EXPECT_EQ(test_support::read_file(db_path() + ".corrupt"), garbage);
    EXPECT_EQ(test_support::read_file(db_path() + ".corrupt-2"), garbage + "2");
}

// A cache of 40 indexed files and 300 flags, closed, with pages overwritten
// by garbage: the first page of item_properties, and with `flag_damage`
// the pages that hold the flag of "/flagged/path-150...".
struct DamagedDatabase : Database {
    // Long paths, so that the 300 flags span many pages of the file.
    static std::string flagged(int i) { return "/flagged/path-" + std::to_string(i) + std::string(400, 'x'); }

    void make(bool flag_damage)
    {
        open();
        for (int i = 0; i < 40; ++i)
            store(("photo" + std::to_string(i) + ".jpg").c_str(), titled(("title " + std::to_string(i)).c_str(), 2));
        run->db.flush_writes();
        for (int i = 0; i < 300; ++i)
            run->db.store_item_flag(flagged(i), 1 + i % 3);
        run.reset();  // closes and checkpoints: the file holds everything
        const std::int64_t page_size = query_int("pragma page_size");
        const std::int64_t properties_page = query_int("select rootpage from sqlite_schema where name='item_properties'");
        std::string bytes = test_support::read_file(db_path());
        damage(bytes, (properties_page - 1) * page_size, page_size);
        // The path is on a page of the table and one of its key's index.
        for (auto at = bytes.find(flagged(150)); flag_damage && at != std::string::npos;
             at = bytes.find(flagged(150), at + 1))
            damage(bytes, static_cast<std::int64_t>(at) / page_size * page_size, page_size);
        dir.write("tessavorin_metadata_cache.db", bytes);
        run = std::make_unique<run_state>();
        open();
    }

    static void damage(std::string& bytes, std::int64_t at, std::int64_t size)
    {
        std::fill_n(bytes.begin() + at, size, '\xEE');
    }
};

TEST_F(DamagedDatabase, KeepsTheFlagsItCanStillRead)
{
    make(/*flag_damage=*/false);
    ASSERT_TRUE(run->db.is_open());
    EXPECT_TRUE(std::filesystem::exists(db_path() + ".corrupt"));
    te::item_flag_map flags;
    run->db.load_item_flags(flags);
    ASSERT_EQ(flags.size(), 300u);
    EXPECT_EQ(flags[flagged(0)], 1);
    EXPECT_EQ(flags[flagged(299)], 1 + 299 % 3);
    const std::string notice = run->db.take_salvage_notice();
    EXPECT_NE(notice.find("300 flags"), std::string::npos) << notice;
    EXPECT_NE(notice.find("item_properties"), std::string::npos) << notice;
    EXPECT_EQ(run->db.take_salvage_notice(), "") << "told once";
    const std::string log = te::log_stream().text();
    EXPECT_NE(log.find(notice), std::string::npos);
    EXPECT_NE(log.find("turned out damaged (item_properties: database disk image is malformed)"), std::string::npos)
        << log;
    restart();
    EXPECT_EQ(run->db.take_salvage_notice(), "") << "the next start has nothing to tell";
    EXPECT_EQ(run->db.load_item_flags(flags).size(), 300u);
}

TEST_F(DamagedDatabase, KeepsFlagsOnBothSidesOfADamagedPage)
{
    make(/*flag_damage=*/true);
    te::item_flag_map flags;
    run->db.load_item_flags(flags);
    EXPECT_LT(flags.size(), 300u);
    EXPECT_GT(flags.size(), 250u);
    EXPECT_EQ(flags.count(flagged(0)), 1u);
    EXPECT_EQ(flags.count(flagged(150)), 0u);
    EXPECT_EQ(flags.count(flagged(299)), 1u);
    EXPECT_NE(run->db.take_salvage_notice().find("item_flags"), std::string::npos);
}

// Damage the load never reads (a page of thumbnails, a page of the flags'
// key index) shows at the first call that meets it: that call's end moves
// the file aside and makes a new one with every readable row and flag, the
// index writes its rows there again, and the user is told once.
struct DamagedLater : DamagedDatabase {
    // A closed cache of 40 files with thumbnails and 300 flags whose page
    // `page_of` (given the page size and a query helper) is overwritten.
    void make_with(const std::function<std::int64_t(std::int64_t)>& page_of)
    {
        open();
        for (int i = 0; i < 40; ++i)
            store(("photo" + std::to_string(i) + ".jpg").c_str(), titled(("title " + std::to_string(i)).c_str(), 2),
                  0, big_thumbnail(static_cast<std::uint32_t>(i), 4096));
        run->db.flush_writes();
        for (int i = 0; i < 300; ++i)
            run->db.store_item_flag(flagged(i), 1 + i % 3);
        run.reset();
        const std::int64_t page_size = query_int("pragma page_size");
        const std::int64_t page = page_of(page_size);
        std::string bytes = test_support::read_file(db_path());
        damage(bytes, (page - 1) * page_size, page_size);
        dir.write("tessavorin_metadata_cache.db", bytes);
        run = std::make_unique<run_state>();
        open();
        ASSERT_TRUE(run->db.is_open());
        ASSERT_EQ(run->db.take_salvage_notice(), "") << "the load reads neither thumbnails nor the flags' index";
        ASSERT_EQ(run->index.stored_count(), 40u);
    }

    // The new file: sound, every flag kept, the rows of the index written
    // again, told once, and the damaged file kept beside it.
    void expect_salvaged()
    {
        EXPECT_TRUE(std::filesystem::exists(db_path() + ".corrupt"));
        const std::string notice = run->db.take_salvage_notice();
        EXPECT_NE(notice.find("300 flags"), std::string::npos) << notice;
        EXPECT_EQ(run->db.take_salvage_notice(), "") << "told once";
        te::item_flag_map flags;
        EXPECT_EQ(run->db.load_item_flags(flags).size(), 300u);
        EXPECT_EQ(run->db.load_item_flag(flagged(150)), 1 + 150 % 3);
        run->db.flush_writes();
        EXPECT_EQ(run->db.stored_rows(), 40);
        const int errors = run->db.errors();
        for (int i = 0; i < 40; ++i)
            (void)run->db.load_thumbnail(key(("photo" + std::to_string(i) + ".jpg").c_str()));
        EXPECT_EQ(run->db.errors(), errors) << "no damage is met again";
        EXPECT_EQ(run->db.take_salvage_notice(), "");
        EXPECT_EQ(query_text("pragma integrity_check"), "ok");
        restart();
        EXPECT_EQ(run->db.take_salvage_notice(), "") << "the next start has nothing to tell";
        EXPECT_EQ(run->index.stored_count(), 40u);
    }
};

// A cache an older version wrote: its thumbnails in its own table, no
// thumbnails' file.
TEST_F(DamagedLater, ThumbnailPageOfAnOlderFileIsSalvagedAtTheFirstRead)
{
    make_with([this](std::int64_t) {
        execute("ATTACH DATABASE '" + thumbnails_path() + "' AS t; "
                "INSERT INTO main.item_thumbnails SELECT * FROM t.item_thumbnails; DETACH DATABASE t;");
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(thumbnails_path() + suffix);
        return query_int("select rootpage from sqlite_schema where name='item_thumbnails'");
    });
    EXPECT_FALSE(run->db.load_thumbnail(key("photo7.jpg")).is_complete());
    expect_salvaged();
}

// A damaged page of the thumbnails' file: the first read that meets it
// makes that file anew, and leaves the cache's own file, its rows and flags
// as they were, with nothing to tell the user (thumbnails are made again
// from the files).
TEST_F(DamagedLater, DamagedThumbnailsFileIsMadeAnewAlone)
{
    open();
    for (int i = 0; i < 40; ++i)
        store(("photo" + std::to_string(i) + ".jpg").c_str(), titled("t", 2), 0,
              big_thumbnail(static_cast<std::uint32_t>(i), 40'000));
    run->db.flush_writes();
    run->db.store_item_flag(flagged(1), 2);
    run.reset();
    std::string bytes = test_support::read_file(thumbnails_path());
    const std::int64_t root = query_int("select rootpage from sqlite_schema where name='item_thumbnails'", thumbnails_path());
    damage(bytes, (root - 1) * 16384, 16384);
    dir.write("tessavorin_metadata_cache_thumbnails.db", bytes);
    run = std::make_unique<run_state>();
    open();
    ASSERT_TRUE(run->db.is_open());

    EXPECT_FALSE(run->db.load_thumbnail(key("photo7.jpg")).is_complete());
    EXPECT_FALSE(std::filesystem::exists(db_path() + ".corrupt")) << "the cache's own file was sound";
    EXPECT_EQ(run->db.take_salvage_notice(), "");
    EXPECT_EQ(run->index.stored_count(), 40u);
    EXPECT_EQ(run->db.load_item_flag(flagged(1)), 2);
    EXPECT_EQ(query_text("pragma integrity_check", thumbnails_path()), "ok");
    const int errors = run->db.errors();
    store("photo7.jpg", titled("t", 2), 0, big_thumbnail(7, 40'000));
    run->db.flush_writes();
    restart();
    EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key("photo7.jpg")), big_thumbnail(7, 40'000)));
    EXPECT_EQ(run->db.errors(), 0);
    EXPECT_GE(errors, 1) << "the damage met counts";
}

TEST_F(DamagedLater, FlagIndexPageIsSalvagedAtTheFirstLookUp)
{
    make_with([this](std::int64_t) {
        return query_int("select rootpage from sqlite_schema where name='sqlite_autoindex_item_flags_1'");
    });
    (void)run->db.load_item_flag(flagged(3));
    expect_salvaged();
}

// After a run that did not close the file (its log is left), damage that no
// call meets yet is found by the quick check at idle.
TEST_F(DamagedLater, UncleanExitIsCheckedOnce)
{
    make_with([this](std::int64_t page_size) {
        // A page of flags, past the table's root: no read of this run meets it.
        const std::string bytes = test_support::read_file(db_path());
        const auto at = bytes.find(flagged(200));
        EXPECT_NE(at, std::string::npos);
        // The log a killed run leaves (one SQLite finds no frames in).
        dir.write("tessavorin_metadata_cache.db-wal", std::string(64, '\x01'));
        return static_cast<std::int64_t>(at) / page_size + 1;
    });
    EXPECT_TRUE(run->db.needs_check());
    run->db.check_after_unclean_exit();
    EXPECT_FALSE(run->db.needs_check());
    EXPECT_TRUE(std::filesystem::exists(db_path() + ".corrupt"));
    EXPECT_NE(run->db.take_salvage_notice(), "");
    te::item_flag_map flags;
    EXPECT_GT(run->db.load_item_flags(flags).size(), 250u);
    EXPECT_EQ(query_text("pragma integrity_check"), "ok");
    restart();
    EXPECT_FALSE(run->db.needs_check()) << "a closed file needs no check";
}

TEST_F(Database, SoundFileAfterAnUncleanExitIsKept)
{
    open();
    run->db.store_item_flag("/a.jpg", 1);
    run.reset();
    dir.write("tessavorin_metadata_cache.db-wal", std::string(64, '\x01'));
    run = std::make_unique<run_state>();
    open();
    ASSERT_TRUE(run->db.needs_check());
    run->db.check_after_unclean_exit();
    EXPECT_FALSE(std::filesystem::exists(db_path() + ".corrupt"));
    EXPECT_EQ(run->db.take_salvage_notice(), "");
    EXPECT_EQ(run->db.load_item_flag("/a.jpg"), 1);
}

TEST_F(Database, EmptyFileWhereTheCacheWasIsDamage)
{
    dir.write("tessavorin_metadata_cache.db", "");
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_TRUE(std::filesystem::exists(db_path() + ".corrupt"));
    EXPECT_NE(run->db.take_salvage_notice().find("empty (0 bytes)"), std::string::npos);
    run->db.store_item_flag("/a.jpg", 1);
    restart();
    EXPECT_EQ(run->db.take_salvage_notice(), "");
    EXPECT_EQ(run->db.load_item_flag("/a.jpg"), 1);
}

// A folder where the cache's file belongs is nobody's cache: it stays where
// it is with what it holds, and the open fails with the system's reason.
TEST_F(Database, AFolderWhereTheCacheBelongsIsLeftAndTheOpenFails)
{
    std::filesystem::create_directory(db_path());
    dir.write("tessavorin_metadata_cache.db/kept.txt", "mine");
    open();
    EXPECT_FALSE(run->db.is_open());
    EXPECT_EQ(run->db.open_failure(), db_path() + ": " + platform::io_result{EISDIR}.text());
    EXPECT_EQ(run->db.take_salvage_notice(), "") << "no damaged file was found";
    EXPECT_TRUE(std::filesystem::is_directory(db_path()));
    EXPECT_TRUE(std::filesystem::exists(db_path() + "/kept.txt"));
    EXPECT_FALSE(std::filesystem::exists(db_path() + ".corrupt"));
}

// A new database on a full disk: the cause is told and no empty file is
// left for a later start to take for a cache.
TEST_F(Database, NewFileOnAFullDiskLeavesNothing)
{
    run = std::make_unique<run_state>(platform::system_write_fs(), faulty_sqlite.name());
    faulty_sqlite.arm(platform::write_fault::disk_full);
    std::string error;
    try {
        open();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    faulty_sqlite.arm(platform::write_fault::none);
    EXPECT_EQ(error, "Failed to create database: No space left on device");
    EXPECT_FALSE(run->db.is_open());
    EXPECT_TRUE(run->context.events.database_ready.try_wait());
    EXPECT_FALSE(std::filesystem::exists(db_path()));
    restart();
    EXPECT_TRUE(run->db.is_open());
    EXPECT_EQ(run->db.take_salvage_notice(), "");
}

TEST_F(Database, GarbageFileTellsThatNothingCouldBeRead)
{
    dir.write("tessavorin_metadata_cache.db", std::string(4096, 'G'));
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_NE(run->db.take_salvage_notice().find("Nothing in it could be read"), std::string::npos);
}

// A cache cut short (a copy that stopped half way): its header counts
// pages the file no longer has, which makes SQLite refuse its whole schema.
// The flags on the pages that are left are kept, the notice counts them and
// does not call them lost, and the kept copy stays one file.
TEST_F(Database, CacheCutShortKeepsTheFlagsItStillHolds)
{
    open();
    for (int i = 0; i < 150; ++i)
        store(("photo" + std::to_string(i) + ".jpg").c_str(), titled(("title " + std::to_string(i)).c_str(), 2), 1);
    run->db.flush_writes();
    for (int i = 0; i < 40; ++i)
        run->db.store_item_flag("/photos/photo" + std::to_string(i) + ".jpg", 1 + i % 2);
    run.reset();
    std::filesystem::resize_file(db_path(), std::filesystem::file_size(db_path()) / 2);
    run = std::make_unique<run_state>();
    open();
    ASSERT_TRUE(run->db.is_open());
    te::item_flag_map flags;
    ASSERT_EQ(run->db.load_item_flags(flags).size(), 40u);
    EXPECT_EQ(flags["/photos/photo39.jpg"], 2);
    const std::string notice = run->db.take_salvage_notice();
    EXPECT_NE(notice.find("40 flags"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("lost"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("Nothing in it"), std::string::npos) << notice;
    EXPECT_TRUE(std::filesystem::exists(db_path() + ".corrupt"));
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(db_path() + ".corrupt" + suffix)) << suffix;
    restart();
    EXPECT_EQ(run->db.load_item_flags(flags).size(), 40u);
}

// The notice tells flags lost only when the flags' own table was damaged.
TEST(SalvageSummary, TellsFlagsLostOnlyWhenTheirTableWasDamaged)
{
    te::salvaged_rows kept;
    kept.flags = 40;
    kept.rows = 300;
    kept.damaged_tables = {"item_properties"};
    const std::string others = te::salvage_summary(kept, "/d/c.db.corrupt");
    EXPECT_NE(others.find("40 flags and 300 rows"), std::string::npos) << others;
    EXPECT_NE(others.find("Rows of item_properties could not be read: their files are read again."),
              std::string::npos) << others;
    EXPECT_EQ(others.find("lost"), std::string::npos) << others;
    kept.damaged_tables.push_back("item_flags");
    const std::string flags = te::salvage_summary(kept, "/d/c.db.corrupt");
    EXPECT_NE(flags.find("Rows of item_properties, item_flags could not be read: flags among them are lost"),
              std::string::npos) << flags;
}

// A cache where the system refuses it: the database stays closed (or the
// open throws) and says which file and the system's own reason, never the
// error of SQLite's read-only retry. Faults are injected below SQLite and in
// the write interface, since the tests may run as root.
struct refusal_case {
    const char* name;
    platform::write_fault fault;
    bool existing;      // a cache is there already
    const char* cause;  // the system's reason
};

class RefusedCache : public Database, public testing::WithParamInterface<refusal_case> {};

TEST_P(RefusedCache, TellsTheFileAndTheSystemsReason)
{
    const refusal_case& c = GetParam();
    if (c.existing) {
        open();
        run->db.store_item_flag("/a.jpg", 1);
        run.reset();
    }
    platform::faulty_write_fs refusing(c.fault);
    run = std::make_unique<run_state>(refusing, faulty_sqlite.name());
    faulty_sqlite.arm(c.fault);
    std::string thrown;
    try {
        open();
    } catch (const std::runtime_error& e) {
        thrown = e.what();
    }
    faulty_sqlite.arm(platform::write_fault::none);
    EXPECT_FALSE(run->db.is_open());
    EXPECT_TRUE(run->context.events.database_ready.try_wait());
    EXPECT_EQ(run->db.open_failure(), db_path() + ": " + c.cause) << thrown;
    EXPECT_TRUE(thrown.empty() || thrown == std::string("Failed to create database: ") + c.cause) << thrown;
    EXPECT_EQ(std::filesystem::exists(db_path()), c.existing);
    EXPECT_FALSE(std::filesystem::exists(db_path() + "-probe"));
    restart();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_EQ(run->db.open_failure(), "");
    EXPECT_EQ(run->db.load_item_flag("/a.jpg"), c.existing ? 1 : 0) << "the refused cache lost nothing";
}

const refusal_case refusals[] = {
    {"NewOnAReadOnlyPlace", platform::write_fault::read_only_fs, false, "Read-only file system"},
    {"ExistingOnAReadOnlyPlace", platform::write_fault::read_only_fs, true, "Read-only file system"},
    {"NewInAFolderOfAnotherUser", platform::write_fault::access_denied, false, "Permission denied"},
    {"Unreadable", platform::write_fault::access_denied, true, "Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Faults, RefusedCache, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

// The same on the real system: a folder its user may not write, opened by
// that user (a child process that gives up root when the tests run as
// root). SQLite alone would say "No such file or directory".
TEST_F(Database, FolderTheUserMayNotWriteIsToldAsSuch)
{
    const std::string folder = dir / "locked";
    std::filesystem::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        std::string told;
        {
            run_state here;
            here.db.open(te::folder_path(folder), te::metadata_cache_name);
            told = here.db.is_open() ? "open" : here.db.open_failure();
        }
        (void)!::write(pipe_ends[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string told;
    char buffer[512];
    for (ssize_t got = 0; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(told, folder + "/tessavorin_metadata_cache.db: Permission denied");
}

TEST_F(Database, CorruptFileThatCannotBeKeptIsLeftAlone)
{
    const std::string garbage(4096, 'G');
    dir.write("tessavorin_metadata_cache.db", garbage);
    platform::faulty_write_fs refusing(platform::write_fault::rename_refused);
    run = std::make_unique<run_state>(refusing);
    open();
    EXPECT_FALSE(run->db.is_open());
    EXPECT_TRUE(run->context.events.database_ready.try_wait());
    EXPECT_EQ(test_support::read_file(db_path()), garbage);
    store("a.jpg", titled("a"));
    run->db.flush_writes();  // does nothing, keeps the row pending
    EXPECT_EQ(run->index.take_pending_rows().size(), 1u);
}

TEST_F(Database, FolderThatCannotHoldTheFileLeavesItClosed)
{
    run->db.open(te::folder_path(dir / "missing/deeper"), te::metadata_cache_name);
    EXPECT_FALSE(run->db.is_open());
    EXPECT_TRUE(run->context.events.database_ready.try_wait()) << "nobody waits for ever";
    EXPECT_EQ(run->db.read_web_cache("k"), "");
    EXPECT_FALSE(run->db.load_thumbnail(key("a.jpg")).is_complete());
    EXPECT_EQ(run->context.jobs.cache_size.load(), 0);
}

TEST_F(Database, MalformedRowsAreSkippedAndTheRestLoads)
{
    open();
    store("good.jpg", titled("good", 2), 3);
    run->db.flush_writes();
    run.reset();
    // Rating is "rt" (0x7472): records {72 74, 4 bytes}; Title's text id 999
    // is missing from the strings table.
    execute("insert into item_properties values ('odd.jpg', 1, 1, x'72740200000000', null, 1);"
            "insert into item_properties values ('code.jpg', 1, 1, x'7A7A02000000', null, 1);"
            "insert into item_properties values ('text.jpg', 1, 1, x'" +
            [] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%02X%02XE7030000", prop::title->code & 0xFF, prop::title->code >> 8);
                return std::string(hex);
            }() +
            "', null, 1);"
            "insert into item_properties values ('hash.jpg', 1, 1, x'', zeroblob(63), 1);"
            "insert into item_properties values ('', 1, 1, x'', null, 1);");
    restart();
    EXPECT_EQ(run->index.stored_count(), 1u);
    prop::set properties;
    te::image_signature sig;
    ASSERT_TRUE(find("good.jpg", properties, sig));
    EXPECT_EQ(properties, titled("good", 2));
}

// Loading reads rows and texts in batches, on helper threads or not: a
// file of more rows and texts than a batch holds, with malformed rows at
// the edges of batches, loads the same rows either way.
class DatabaseLoad : public Database, public testing::WithParamInterface<unsigned> {};

TEST_P(DatabaseLoad, ReadsEveryWellFormedRowAcrossBatches)
{
    constexpr int row_count = 5000;  // more than a batch of rows; twice as many texts as a batch of texts
    const auto properties_of = [](int i) {
        prop::set set = titled(("title " + std::to_string(i)).c_str(), i % 6);
        set.set_string(prop::camera, "camera " + std::to_string(i));
        return set;
    };
    const auto name_of = [](int i) { return "p" + std::to_string(i) + ".jpg"; };
    open();
    for (int i = 0; i < row_count; ++i)
        store(name_of(i).c_str(), properties_of(i), static_cast<std::uint8_t>(1 + i % 200));
    run->db.flush_writes();
    run.reset();
    // Rows are read in rowid order: spoil the rows at the edges of batches.
    const std::vector<int> spoiled = {1, 2048, 2049, 4096, row_count};
    for (const int rowid : spoiled)
        execute("update item_properties set hash = zeroblob(63) where rowid = " + std::to_string(rowid));
    std::vector<std::string> spoiled_names;
    for (const int rowid : spoiled)
        spoiled_names.push_back(query_text("select name from item_properties where rowid = " + std::to_string(rowid)));

    run = std::make_unique<run_state>();
    run->db.set_load_helpers(GetParam());
    open();
    EXPECT_EQ(run->index.stored_count(), std::size_t(row_count) - spoiled.size());
    for (int i = 0; i < row_count; ++i) {
        const std::string name = name_of(i);
        prop::set properties;
        te::image_signature sig;
        const bool was_spoiled = std::find(spoiled_names.begin(), spoiled_names.end(), name) != spoiled_names.end();
        ASSERT_EQ(find(name.c_str(), properties, sig), !was_spoiled) << name;
        if (was_spoiled)
            continue;
        ASSERT_EQ(properties, properties_of(i)) << name;
        ASSERT_EQ(sig, signature(static_cast<std::uint8_t>(1 + i % 200))) << name;
    }
    // The texts read back are the ones writing reuses: nothing is added.
    store(name_of(0).c_str(), properties_of(0));
    run->db.flush_writes();
    EXPECT_EQ(query_int("select count(*) from strings"), 2 * row_count);
    EXPECT_EQ(run->db.errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Helpers, DatabaseLoad, testing::Values(0u, 3u),
                         [](const auto& info) { return "Helpers" + std::to_string(info.param); });

TEST(StoredFormat, StringTableFindsTextsByIdAndIdsByText)
{
    auto& pool = str::string_pool::instance();
    const str::cached a = pool.intern(str::text_range("alpha"));
    const str::cached b = pool.intern(str::text_range("beta"));
    te::string_table table;
    table.add(1, a);
    table.add(2, b);
    table.add(4'000'000'000u, a);  // a crafted id far past the others
    table.add(7, b);
    ASSERT_NE(table.text_of(4'000'000'000u), nullptr);
    EXPECT_EQ(*table.text_of(4'000'000'000u), a);
    EXPECT_EQ(*table.text_of(7), b);
    EXPECT_EQ(table.text_of(3), nullptr);
    EXPECT_EQ(table.text_of(3'999'999'999u), nullptr);
    EXPECT_EQ(table.id_of(a), 1u) << "the lowest id of a text";
    EXPECT_EQ(table.id_of(b), 2u);

    const str::cached c = pool.intern(str::text_range("gamma"));
    EXPECT_EQ(table.id_of(c), 0u);
    table.add(8, c);
    EXPECT_EQ(table.id_of(c), 8u) << "texts added after the first look-up are found";
    table.erase(8);
    EXPECT_EQ(table.id_of(c), 0u);
    EXPECT_EQ(table.text_of(8), nullptr);
    table.erase(1);
    EXPECT_EQ(table.text_of(1), nullptr);
    EXPECT_EQ(*table.text_of(4'000'000'000u), a);
    table.clear();
    EXPECT_EQ(table.text_of(2), nullptr);
    EXPECT_EQ(table.id_of(b), 0u);
}

struct decode_case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
};

TEST(StoredFormat, DecodesOnlyWellFormedBlobs)
{
    te::string_table strings;
    strings.add(5, str::string_pool::instance().intern(str::text_range("five")));
    const auto lo = [](const prop::key* k) { return static_cast<std::uint8_t>(k->code & 0xFF); };
    const auto hi = [](const prop::key* k) { return static_cast<std::uint8_t>(k->code >> 8); };
    const decode_case cases[] = {
        {"Empty", {}, true},
        {"Rating", {lo(prop::rating), hi(prop::rating), 3, 0, 0, 0}, true},
        {"TextById", {lo(prop::title), hi(prop::title), 5, 0, 0, 0}, true},
        {"EmptyText", {lo(prop::title), hi(prop::title), 0, 0, 0, 0}, true},
        {"MissingId", {lo(prop::title), hi(prop::title), 6, 0, 0, 0}, false},
        {"UnknownCode", {'z', 'z', 1, 0, 0, 0}, false},
        {"Trailing", {lo(prop::rating), hi(prop::rating), 3, 0, 0, 0, 1}, false},
        {"OutOfOrder",
         {lo(prop::title), hi(prop::title), 5, 0, 0, 0, lo(prop::rating), hi(prop::rating), 3, 0, 0, 0},
         true},
    };
    for (const decode_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = te::decode_properties(c.bytes, strings);
        EXPECT_EQ(decoded.has_value(), c.valid);
        if (!decoded || c.bytes.empty())
            continue;
        EXPECT_EQ(decoded->size(), c.bytes.size() / 6);
        EXPECT_TRUE(std::is_sorted(decoded->begin(), decoded->end(), [](const auto& a, const auto& b) {
            return a.key->code < b.key->code;
        }));
    }
    EXPECT_STREQ(te::decode_properties(cases[2].bytes, strings)->get_text(prop::title, ""), "five");
    EXPECT_TRUE(te::decode_signature({})->is_empty());
    EXPECT_FALSE(te::decode_signature(std::vector<std::uint8_t>(63, 1)).has_value());
    EXPECT_EQ(*te::decode_signature(std::vector<std::uint8_t>(64, 2)), signature(2));
}

// A flush of many thumbnails of 50 KB writes a few 16 KB log frames each
// (in the thumbnails' own file; 25 frames each in the cache's 2 KB pages),
// each frame as two writes (its header, its page); they reach the file
// system below in a few large writes (several of them per flush, each
// within what it takes in one call), and every byte reads back after a
// restart, also when a second flush replaces them.
TEST_F(Database, LargeFlushesAreWrittenGatheredAndReadBackIdentically)
{
    run = std::make_unique<run_state>(platform::system_write_fs(), faulty_sqlite.name());
    open();
    constexpr int rows = 40;  // 2 MB of thumbnails: more than the gathering buffer
    constexpr long long frame_bytes = 16 * 1024 + 24;
    const auto name = [](int i) { return "big-" + std::to_string(i) + ".jpg"; };
    for (std::uint32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto before = faulty_sqlite.log_writes_seen();
        for (int i = 0; i < rows; ++i)
            store(name(i).c_str(), titled(("t" + std::to_string(round)).c_str(), i % 5 + 1),
                  static_cast<std::uint8_t>(i + 1), big_thumbnail(round * 1000 + static_cast<std::uint32_t>(i)));
        run->db.flush_writes();
        ASSERT_EQ(run->db.errors(), 0);
        const auto after = faulty_sqlite.log_writes_seen();
        const long long made = after.calls - before.calls;
        const long long frames = (after.bytes - before.bytes) / frame_bytes;  // at least
        EXPECT_GT(frames, rows * 2);
        EXPECT_GT(made, 1);
        EXPECT_LT(made * 10, frames * 2) << "the log's writes go out gathered";

        restart(faulty_sqlite.name());
        for (int i = 0; i < rows; ++i) {
            SCOPED_TRACE(name(i));
            prop::set properties;
            te::image_signature sig;
            ASSERT_TRUE(find(name(i).c_str(), properties, sig));
            EXPECT_EQ(properties, titled(("t" + std::to_string(round)).c_str(), i % 5 + 1));
            EXPECT_EQ(sig, signature(static_cast<std::uint8_t>(i + 1)));
            EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key(name(i).c_str())),
                                   big_thumbnail(round * 1000 + static_cast<std::uint32_t>(i))));
        }
        EXPECT_EQ(query_text("pragma integrity_check"), "ok");
    }
}

// The thumbnails' bytes live in a file of their own with 16 KB pages beside
// the cache, whose schema and 2 KB pages stay (its thumbnails table empty);
// they survive a restart, and a thumbnail an older version stored in the
// cache's own table still reads, until a newer one of the same key is
// stored.
TEST_F(Database, ThumbnailsLiveInTheirOwnFileOfLargePagesAndSurviveARestart)
{
    open();
    store("new.jpg", titled("n"), 1, big_thumbnail(1));
    store("old.jpg", titled("o"), 2);
    run->db.flush_writes();
    run.reset();
    execute("INSERT INTO item_thumbnails VALUES ('old.jpg', 1000, 10, x'89504E470D0A1A0A')");
    restart();
    EXPECT_EQ(query_int("pragma page_size"), 2048);
    EXPECT_EQ(query_int("pragma page_size", thumbnails_path()), 16384);
    EXPECT_EQ(query_text("pragma journal_mode", thumbnails_path()), "wal");
    EXPECT_EQ(query_int("select count(*) from item_thumbnails where name='new.jpg'"), 0);
    EXPECT_EQ(query_int("select count(*) from item_thumbnails", thumbnails_path()), 1);
    EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key("new.jpg")), big_thumbnail(1)));
    EXPECT_EQ(run->db.load_thumbnail(key("old.jpg")).bytes().size(), 8u) << "the older table is still read";

    store("old.jpg", titled("o"), 2, big_thumbnail(2));
    run->db.flush_writes();
    restart();
    EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key("old.jpg")), big_thumbnail(2))) << "the newer one wins";
    EXPECT_GT(run->context.jobs.cache_size.load(), static_cast<std::int64_t>(std::filesystem::file_size(db_path())))
        << "the cache's size counts both files";
    EXPECT_EQ(run->db.errors(), 0);
}

// A process killed (SIGKILL) while it stores rows with thumbnails, one
// transaction each, at whatever write it is in: the next start finds both
// files sound, every row whose commit returned with its thumbnail whole,
// and of the rows after, each either absent or whole.
// The thumbnails' file in a folder of its own (the cache folder). One that
// an earlier version left beside the cache, after a run that ended without
// closing it (its log holds the last thumbnails), is moved there whole: by
// a rename, or across file systems by a copy. It still goes with the cache
// on a reset.
// Two file systems: a rename from one folder to another fails with EXDEV.
class two_file_systems final : public test_support::forwarding_write_fs {
public:
    platform::io_result rename_no_replace(const std::string& from, const std::string& to) override
    {
        if (std::filesystem::path(from).parent_path() != std::filesystem::path(to).parent_path()) {
            ++refused;
            return {EXDEV};
        }
        return forwarding_write_fs::rename_no_replace(from, to);
    }
    int refused = 0;
};

class ThumbnailsFolder : public Database, public testing::WithParamInterface<bool> {
protected:
    std::string cache_folder() const { return dir / "cache"; }
    std::string moved_path() const { return cache_folder() + "/tessavorin_metadata_cache_thumbnails.db"; }

    // A run of an earlier version: eleven thumbnails stored beside the
    // cache, the last one only in the log, and the process gone.
    void leave_thumbnails_beside()
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            open();
            for (std::uint32_t i = 0; i < 10; ++i)
                store(("photo" + std::to_string(i) + ".jpg").c_str(), titled("t"), 0, big_thumbnail(i, 4096));
            run->db.flush_writes();
            store("photo10.jpg", titled("t"), 0, big_thumbnail(10, 4096));
            run->db.flush_writes();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(std::filesystem::file_size(thumbnails_path() + "-wal"), 0u);
    }

    void expect_every_thumbnail()
    {
        for (std::uint32_t i = 0; i <= 10; ++i)
            EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key(("photo" + std::to_string(i) + ".jpg").c_str())),
                                   big_thumbnail(i, 4096)))
                << i;
    }
};

TEST_P(ThumbnailsFolder, AFileLeftBesideTheCacheIsMovedThereWhole)
{
    leave_thumbnails_beside();
    two_file_systems across;
    run = std::make_unique<run_state>(GetParam() ? static_cast<platform::write_fs_i&>(across)
                                                 : platform::system_write_fs());
    run->db.set_thumbnails_folder(te::folder_path(cache_folder()));
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_EQ(run->db.thumbnails_path().str(), moved_path());
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(thumbnails_path() + suffix)) << suffix;
    expect_every_thumbnail();
    EXPECT_EQ(across.refused, GetParam() ? 1 : 0);
    store("new.jpg", titled("t"), 0, big_thumbnail(20, 4096));
    run->db.flush_writes();
    run.reset();
    run = std::make_unique<run_state>();
    run->db.set_thumbnails_folder(te::folder_path(cache_folder()));
    open();
    expect_every_thumbnail();
    EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key("new.jpg")), big_thumbnail(20, 4096)));
    EXPECT_FALSE(std::filesystem::exists(thumbnails_path()));

    // A reset takes the thumbnails' file in the other folder with it.
    run->db.reset();
    EXPECT_FALSE(run->db.load_thumbnail(key("photo3.jpg")).is_complete());
    EXPECT_TRUE(std::filesystem::exists(moved_path()));
    EXPECT_FALSE(std::filesystem::exists(thumbnails_path()));
}

INSTANTIATE_TEST_SUITE_P(Moves, ThumbnailsFolder, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "CopiedAcrossFileSystems" : "Renamed";
});

// A move the system refuses leaves the file where it is, in use for this
// run; the next start moves it.
TEST_F(ThumbnailsFolder, AFileThatCannotBeMovedIsUsedWhereItIs)
{
    leave_thumbnails_beside();
    platform::faulty_write_fs refusing(platform::write_fault::rename_refused);
    run = std::make_unique<run_state>(refusing);
    run->db.set_thumbnails_folder(te::folder_path(cache_folder()));
    open();
    ASSERT_TRUE(run->db.is_open());
    EXPECT_EQ(run->db.thumbnails_path().str(), thumbnails_path());
    EXPECT_FALSE(std::filesystem::exists(moved_path()));
    expect_every_thumbnail();
    run.reset();
    run = std::make_unique<run_state>();
    run->db.set_thumbnails_folder(te::folder_path(cache_folder()));
    open();
    EXPECT_EQ(run->db.thumbnails_path().str(), moved_path());
    expect_every_thumbnail();
}

TEST_F(Database, AKillWhileStoringThumbnailsLosesNoCommittedRowAndTearsNone)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        run.reset();
        for (const std::string& file : {db_path(), thumbnails_path()})
            for (const char* suffix : {"", "-wal", "-shm"})
                std::filesystem::remove(file + suffix);
        int committed[2];
        ASSERT_EQ(::pipe(committed), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(committed[0]);
            run = std::make_unique<run_state>();
            open();
            for (std::uint32_t i = 0;; ++i) {
                store(("k" + std::to_string(i) + ".jpg").c_str(), titled("k"), 1, big_thumbnail(i));
                run->db.flush_writes();
                if (run->db.errors() != 0 || ::write(committed[1], &i, sizeof i) != sizeof i)
                    ::_exit(1);
            }
        }
        ::close(committed[1]);
        std::uint32_t last = 0;
        int reports = 0;
        while (reports < 3 + round * 2 && ::read(committed[0], &last, sizeof last) == sizeof last)
            ++reports;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(committed[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        ASSERT_EQ(reports, 3 + round * 2);

        run = std::make_unique<run_state>();
        open();
        ASSERT_TRUE(run->db.is_open());
        EXPECT_EQ(run->db.take_salvage_notice(), "");
        EXPECT_EQ(query_text("pragma integrity_check"), "ok");
        EXPECT_EQ(query_text("pragma integrity_check", thumbnails_path()), "ok");
        for (std::uint32_t i = 0; i <= last + 4; ++i) {
            const std::string name = "k" + std::to_string(i) + ".jpg";
            SCOPED_TRACE(name);
            prop::set properties;
            te::image_signature sig;
            const bool stored = find(name.c_str(), properties, sig);
            const pix::image thumbnail = run->db.load_thumbnail(key(name.c_str()));
            if (i <= last) {
                EXPECT_TRUE(stored);
                EXPECT_TRUE(same_bytes(thumbnail, big_thumbnail(i)));
            } else if (thumbnail.bytes().size() != 0) {
                EXPECT_TRUE(same_bytes(thumbnail, big_thumbnail(i)));
            }
        }
        EXPECT_EQ(run->db.errors(), 0);
    }
}

struct commit_fault_case {
    const char* name;
    platform::write_fault fault;
    const char* cause;  // in the failure the user reads
};

class FailedCommit : public Database, public testing::WithParamInterface<commit_fault_case> {};

TEST_P(FailedCommit, LeavesThePreviousRowsAndRetriesLater)
{
    run = std::make_unique<run_state>(platform::system_write_fs(), faulty_sqlite.name());
    open();
    store("a.jpg", titled("before", 1), 1);
    run->db.flush_writes();
    ASSERT_EQ(run->db.errors(), 0);

    store("a.jpg", titled("after", 5), 2);
    store("b.jpg", titled("new text never stored before"));
    // Frames enough that the failing writes are gathered ones, written
    // in several calls when the commit syncs the log.
    for (std::uint32_t i = 0; i < 8; ++i)
        store(("big-" + std::to_string(i) + ".jpg").c_str(), titled("big"), 3, big_thumbnail(i));
    const int faults = faulty_sqlite.faults_given();
    const std::int32_t saved = run->context.jobs.items_saved.load();
    faulty_sqlite.arm(GetParam().fault);
    run->db.flush_writes();
    faulty_sqlite.arm(platform::write_fault::none);
    EXPECT_GT(faulty_sqlite.faults_given(), faults);
    EXPECT_GT(run->db.errors(), 0);
    // What is counted is what was committed; the cause goes to the log and
    // to whoever shows the indexing.
    EXPECT_EQ(run->context.jobs.items_saved.load(), saved);
    EXPECT_EQ(run->db.stored_rows(), 1);
    EXPECT_EQ(run->index.stored_count(), 10u);
    const std::string failure = run->context.jobs.cache_write_failure.get();
    EXPECT_EQ(run->db.write_failure(), failure);
    EXPECT_NE(failure.find(GetParam().cause), std::string::npos) << failure;
    EXPECT_NE(te::log_stream().text().find(failure), std::string::npos);

    {
        // What another start would read now: the rows of before the fault.
        te::app_context context{std::make_unique<platform::null_secret_backend>()};
        te::item_index_state index{context};
        te::database reader(index, context);
        reader.open(te::folder_path(dir.path()), te::metadata_cache_name);
        const auto stored = index.find_stored_row(key("a.jpg"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->properties, titled("before", 1));
        EXPECT_EQ(stored->signature, signature(1));
        EXPECT_FALSE(index.find_stored_row(key("b.jpg")));
    }

    run->db.flush_writes();  // the rows waited for this flush
    EXPECT_EQ(run->db.write_failure(), "");
    EXPECT_EQ(run->db.stored_rows(), 10);
    restart();
    prop::set properties;
    te::image_signature sig;
    ASSERT_TRUE(find("a.jpg", properties, sig));
    EXPECT_EQ(properties, titled("after", 5));
    ASSERT_TRUE(find("b.jpg", properties, sig));
    EXPECT_EQ(properties, titled("new text never stored before")) << "the strings table agrees with the rows";
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(same_bytes(run->db.load_thumbnail(key(("big-" + std::to_string(i) + ".jpg").c_str())),
                               big_thumbnail(i)));
    EXPECT_EQ(query_text("pragma integrity_check"), "ok");
}

const commit_fault_case commit_faults[] = {
    {"DiskFull", platform::write_fault::disk_full, "No space left on device"},
    {"ShortWrite", platform::write_fault::short_write, "could not store"},
    {"SyncFails", platform::write_fault::sync_fails, "could not store"},
};

INSTANTIATE_TEST_SUITE_P(Faults, FailedCommit, testing::ValuesIn(commit_faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Database, ThumbnailsOfShownItemsComeFromTheStore)
{
    test_support::temp_folder photos;
    photos.write("top/sub/deep.jpg", "x");
    photos.write("file.jpg", "x");
    open();
    const te::folder_path sub(photos / "top/sub");
    run->index.update_properties(sub, key("deep.jpg"), titled("d"), {}, tiny_png());
    run->index.update_properties(te::folder_path(photos.path()), key("file.jpg"), titled("f"), {}, tiny_png());
    run->db.flush_writes();

    te::listed_folder top{te::folder_path(photos / "top"), platform::attribute_directory, {}, {}};
    te::listed_file file{te::file_path(photos / "file.jpg"), 0, 10, te::date_t(1000), te::date_t(1000)};
    te::listed_file other{te::file_path(photos / "other.jpg"), 0, 11, te::date_t(1000), te::date_t(1000)};
    te::item_set shown;
    shown.folders.push_back(std::make_shared<te::folder_item>(top));
    shown.files.push_back(std::make_shared<te::file_item>(file));
    shown.files.push_back(std::make_shared<te::file_item>(other));
    const auto found = run->db.load_thumbnails(shown);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].item, shown.folders[0]) << "found in a sub-folder";
    EXPECT_EQ(found[1].item, shown.files[0]);
    EXPECT_TRUE(found[1].thumbnail.is_complete());
}

}  // namespace
