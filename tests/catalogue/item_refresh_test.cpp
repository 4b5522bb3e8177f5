// The jobs for shown items: the refresh of changed and unchanged files on a
// clock the test moves, its time limit, flags, folder summaries, and the
// thumbnail loads with their flags, from files, from the desktop's
// thumbnail cache and from a cloud service; the jobs work on the snapshots
// taken when they were posted, also while the items change meanwhile.
#include "catalogue/async_strategy.h"
#include "catalogue/cloud_item_info.h"
#include "catalogue/cloud_thumbnail_source.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_loader.h"
#include "catalogue/item_set.h"
#include "catalogue/item_snapshot.h"
#include "catalogue/location_cache.h"
#include "platform/process_lock.h"
#include "foundation/folder_listing.h"
#include "metadata/property_key.h"
#include "metadata/shell_properties.h"
#include "support/jpeg_bytes.h"
#include "support/oriented_jpeg.h"
#include "support/png_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::time_t year_2020 = 1'577'836'800;  // 2020-01-01 00:00 UTC
constexpr std::time_t day = 86'400;

te::blob blob_of(const std::string& bytes)
{
    te::blob out;
    out.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return out;
}

te::date_t posix(std::time_t seconds)
{
    return te::date_t::from_posix({seconds, 0});
}

// A clock the test sets by hand; with `cost_of_a_read` it also moves on by
// that many seconds for every row stored in `index` (as if reading a file
// took that long).
class hand_clock final : public te::clock_i {
public:
    explicit hand_clock(const te::item_index_state& index) : m_index(index) {}
    te::date_t now() const override
    {
        return posix(seconds + cost_of_a_read * static_cast<std::time_t>(m_index.stored_count()));
    }
    std::time_t seconds = year_2020 + 400 * day;
    std::time_t cost_of_a_read = 0;

private:
    const te::item_index_state& m_index;
};

class pictures_from_service final : public te::cloud_thumbnail_source_i {
public:
    explicit pictures_from_service(pix::image picture) : m_picture(std::move(picture)) {}
    pix::image load(const te::file_snapshot&, int, int) override
    {
        ++asked;
        return m_picture;
    }
    int asked = 0;

private:
    pix::image m_picture;
};

// Runs database and location tasks at once, on the calling thread, but
// keeps user-interface tasks until the test's own thread runs them, as the
// user-interface thread would.
class posted_to_this_thread final : public te::async_strategy {
public:
    posted_to_this_thread(te::database& db, te::location_cache& places) : m_direct(db, places) {}
    void queue_database(std::function<void(te::database&)> task) override { m_direct.queue_database(std::move(task)); }
    void queue_location(std::function<void(te::location_cache&)> task) override
    {
        m_direct.queue_location(std::move(task));
    }
    void queue_ui(std::function<void()> task) override
    {
        const std::lock_guard hold(m_mutex);
        m_posted.push_back(std::move(task));
    }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override
    {
        m_direct.load_item_flags(std::move(done));
    }

    // Runs the user-interface tasks posted so far, calling `after` after each.
    void run_posted_one_by_one(const std::function<void()>& after)
    {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard hold(m_mutex);
            tasks.swap(m_posted);
        }
        for (const auto& task : tasks) {
            task();
            after();
        }
    }

    // Runs the user-interface tasks posted so far.
    void run_posted()
    {
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard hold(m_mutex);
            tasks.swap(m_posted);
        }
        for (const auto& task : tasks)
            task();
    }

private:
    te::direct_async_strategy m_direct;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_posted;
};

class ItemRefresh : public testing::Test {
protected:
    ItemRefresh()
    {
        db.open(te::folder_path(data.path()), te::metadata_cache_name);
        env.set("XDG_CACHE_HOME", (data / "cache").c_str());
    }

    // Writes `bytes` to `name` with its last write at `mtime`.
    std::string put(const std::string& name, const std::string& bytes, std::time_t mtime = year_2020)
    {
        const std::string path = dir.write(name, bytes);
        touch(path, mtime);
        return path;
    }

    static void touch(const std::string& path, std::time_t mtime)
    {
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Shown items of the files `names` in `folder`, in order.
    std::vector<std::shared_ptr<te::file_item>> shown_in(const std::string& folder,
                                                         const std::vector<std::string>& names) const
    {
        std::vector<std::shared_ptr<te::file_item>> items;
        for (const std::string& name : names)
            items.push_back(shown(folder + "/" + name));
        return items;
    }

    // A shown item of the file `name`, made from a fresh listing.
    std::shared_ptr<te::file_item> shown(const std::string& name) const
    {
        const te::file_path path(dir / name);
        for (const te::listed_file& file : te::list_folder_contents(path.folder(), false).files)
            if (file.path == path)
                return std::make_shared<te::file_item>(file);
        ADD_FAILURE() << name << " is not listed";
        return nullptr;
    }

    std::int32_t refresh(const std::vector<std::shared_ptr<te::file_item>>& items)
    {
        return loader.refresh_files(te::snapshots_of(items, te::snapshot_values::preserved), nullptr, 0);
    }

    std::int32_t load(const std::vector<std::shared_ptr<te::file_item>>& items,
                      te::cloud_thumbnail_source_i* cloud = nullptr)
    {
        return loader.load_thumbnails(te::snapshots_of(items), nullptr, 0, small(cloud));
    }

    static te::thumbnail_options small(te::cloud_thumbnail_source_i* cloud = nullptr)
    {
        te::thumbnail_options options;
        options.width = options.height = 64;
        options.cloud = cloud;
        return options;
    }

    static std::int32_t last_scan(const te::file_item& item)
    {
        return item.properties.get_date(prop::last_scan, te::date_t()).to_seconds_since_2000();
    }

    static std::string photo() { return test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg"); }

    test_support::temp_folder dir;
    test_support::temp_folder data;
    test_support::scoped_env env;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db{index, context};
    te::location_cache places{te::folder_path(data.path())};
    te::direct_async_strategy async{db, places};
    hand_clock clock{index};
    te::item_loader loader{index, async, 1, clock};
};

TEST_F(ItemRefresh, ReadsAFileAgainOnlyWhenItWasWrittenAfterItsLastScan)
{
    put("p.jpg", photo());
    const auto item = shown("p.jpg");
    ASSERT_TRUE(item);

    EXPECT_EQ(refresh({item}), 1) << "a file never refreshed has no LastScan";
    EXPECT_EQ(last_scan(*item), posix(clock.seconds).to_seconds_since_2000());
    EXPECT_FALSE(item->properties.is_null(prop::dimensions)) << "the read properties reach the item";

    clock.seconds += day;
    EXPECT_EQ(refresh({item}), 0) << "unchanged since its LastScan";
    EXPECT_EQ(last_scan(*item), posix(clock.seconds - day).to_seconds_since_2000());

    const std::time_t rewritten = clock.seconds + day;
    touch(dir / "p.jpg", rewritten);
    clock.seconds = rewritten + day;
    EXPECT_EQ(refresh({item}), 1);
    EXPECT_EQ(last_scan(*item), posix(clock.seconds).to_seconds_since_2000()) << "stamped with the time of the read";
    EXPECT_EQ(item->modified, posix(rewritten).value()) << "the item follows its listing";

    const auto stored = index.find_stored_row({item->name, posix(rewritten).value(), static_cast<std::int64_t>(item->size)});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->properties.get_date(prop::last_scan, te::date_t()), item->properties.get_date(prop::last_scan, te::date_t()));
}

std::string tags_xmp(const std::string& bag)
{
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag>"
        + bag + "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
}

std::vector<std::string> tags_of(const prop::set& properties)
{
    std::vector<std::string> out;
    for (const char* tag : properties.strings_of(prop::tag))
        out.emplace_back(tag);
    std::sort(out.begin(), out.end());
    return out;
}

// A keyword taken out of a photo's ".xmp" sidecar leaves the shown item and
// the index's counts (the tag suggestions), whether the photo was written
// too (a tag edit writes both) or only the sidecar (a raw file, another
// program).
TEST_F(ItemRefresh, AKeywordTakenOutOfTheSidecarLeavesTheItemAndTheIndex)
{
    const auto tag_counts = [this] {
        std::map<std::string, int> out;
        for (const auto& [tag, count] : index.value_counts_of(prop::tag->name))
            out[tag.c_str()] = count;
        return out;
    };
    for (const std::string stem : {"side", "both"}) {
        const bool photo_written = stem == "both";
        SCOPED_TRACE(photo_written ? "photo written too" : "sidecar only");
        const std::string gone = "gone_" + stem, kept = "kept_" + stem;
        put(stem + ".jpg", test_support::jpeg_bytes(16, 12));
        put(stem + ".xmp", tags_xmp("<rdf:li>" + gone + "</rdf:li><rdf:li>" + kept + "</rdf:li>"));
        const auto item = shown(stem + ".jpg");
        ASSERT_TRUE(item);
        clock.seconds = year_2020 + day;
        ASSERT_EQ(refresh({item}), 1);
        ASSERT_EQ(tags_of(item->properties), (std::vector<std::string>{gone, kept}));
        ASSERT_EQ(tag_counts()[gone], 1);

        put(stem + ".xmp", tags_xmp("<rdf:li>" + kept + "</rdf:li>"), year_2020 + 2 * day);
        if (photo_written)
            touch(dir / (stem + ".jpg"), year_2020 + 2 * day);
        clock.seconds = year_2020 + 3 * day;
        EXPECT_EQ(refresh({item}), 1) << "the sidecar changed after the last read";
        EXPECT_EQ(tags_of(item->properties), (std::vector<std::string>{kept}));
        const std::map<std::string, int> counts = tag_counts();
        EXPECT_EQ(counts.count(gone), 0u) << "the index no longer offers it";
        EXPECT_EQ(counts.count(kept) ? counts.at(kept) : 0, 1) << "the photo is counted once";
    }
}

// A video read anew because its ".xmp" changed keeps what its camera's
// ".thm" told (the camera), though that thumbnail is not loaded again.
TEST_F(ItemRefresh, AReadForAChangedSidecarKeepsTheValuesOfTheThumbnailSidecar)
{
    put("MVI_1.MOV", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/media/clip.mov"));
    put("MVI_1.THM", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/av/thumb.thm"));
    const auto item = shown("MVI_1.MOV");
    ASSERT_TRUE(item);
    clock.seconds = year_2020 + day;
    ASSERT_EQ(refresh({item}), 1);
    ASSERT_STREQ(item->properties.get_text(prop::camera, ""), "Canon PowerShot");

    put("MVI_1.xmp", tags_xmp("<rdf:li>later</rdf:li>"), year_2020 + 2 * day);
    clock.seconds = year_2020 + 3 * day;
    EXPECT_EQ(refresh({item}), 1);
    EXPECT_EQ(tags_of(item->properties), (std::vector<std::string>{"later"}));
    EXPECT_STREQ(item->properties.get_text(prop::camera, ""), "Canon PowerShot");
}

TEST_F(ItemRefresh, StopsTakingFilesAfterTenSecondsAndTheNextRefreshGoesOn)
{
    std::vector<std::shared_ptr<te::file_item>> items;
    for (int i = 0; i < 40; ++i) {
        put("many/f" + std::to_string(i) + ".jpg", photo());
        items.push_back(shown("many/f" + std::to_string(i) + ".jpg"));
    }
    clock.cost_of_a_read = 3;
    std::vector<int> scanned;
    for (int pass = 0; pass < 40; ++pass) {
        (void)refresh(items);
        int with_last_scan = 0;
        for (const auto& item : items)
            with_last_scan += item->properties.is_null(prop::last_scan) ? 0 : 1;
        scanned.push_back(with_last_scan);
        if (with_last_scan == 40)
            break;
    }
    ASSERT_GE(scanned.size(), 2u) << "one refresh took all 40 files in spite of the clock";
    EXPECT_LT(scanned.front(), 40);
    EXPECT_GT(scanned.front(), 0);
    EXPECT_EQ(scanned.back(), 40) << "later refreshes went on with the files left";
}

TEST_F(ItemRefresh, GivesEveryListedItemItsStoredFlag)
{
    put("flagged.jpg", "x");
    put("plain.jpg", "x");
    db.store_item_flag(dir / "flagged.jpg", 2);
    const auto flagged = shown("flagged.jpg");
    const auto plain = shown("plain.jpg");
    (void)context.events.refresh.try_wait();
    (void)refresh({flagged, plain});
    EXPECT_EQ(flagged->flag, 2);
    EXPECT_EQ(plain->flag, 0);
    EXPECT_TRUE(context.events.refresh.try_wait()) << "a changed flag asks for a refresh";
}

TEST_F(ItemRefresh, SummarisesShownFoldersInsideTheIndexedOnesOnly)
{
    put("lib/a/one.mp3", "x");
    put("lib/a/b/two.mp3", "xx");
    put("lib/a/private/three.mp3", "xxx");
    put("other/four.mp3", "x");
    prop::set song;
    song.set_int(prop::duration, 60);
    for (const te::listed_file& file : te::list_folder_contents(te::folder_path(dir / "lib/a/b"), false).files)
        index.update_properties(file.path.folder(), {file.path.name(), file.modified.value(),
                                                      static_cast<std::int64_t>(file.size)}, song, {}, {});
    te::index_folders folders;
    folders.included.insert(te::folder_path(dir / "lib"));
    folders.excluded.insert(te::folder_path(dir / "lib/a/private"));
    std::vector<std::shared_ptr<te::folder_item>> shown_folders;
    std::vector<te::folder_snapshot> snapshots;
    for (const char* name : {"lib/a", "other"}) {
        te::listed_folder listed;
        listed.folder = te::folder_path(dir / name);
        shown_folders.push_back(std::make_shared<te::folder_item>(listed));
        snapshots.push_back(te::snapshot_of(shown_folders.back()));
    }
    loader.refresh_summaries(folders, snapshots, nullptr, 0);
    const te::item_summary& inside = shown_folders[0]->summary;
    EXPECT_EQ(inside.audio, 2) << "the excluded sub-folder is left out";
    EXPECT_EQ(inside.audio_bytes, 3u);
    EXPECT_EQ(inside.duration, 60) << "durations come from the stored rows";
    EXPECT_EQ(shown_folders[1]->summary.items, 0) << "a folder that is not indexed";
}

struct needs_case {
    const char* name;
    te::file_kind kind;
    bool complete;
    std::int64_t stamp_offset;    // seconds from the file's modified time
    std::int64_t loaded_offset;   // LastThumbnailLoad from the modified time; 0: none
    int busy_flag;                // 0 none, 1 loading, 2 failed, 3 pending
    bool needs;
};

const needs_case needs_cases[] = {
    {"NoThumbnailYet", te::file_kind::photo, false, 0, 0, 0, true},
    {"UpToDate", te::file_kind::video, true, 0, 10, 0, false},
    {"OtherKindNever", te::file_kind::other, false, 0, 0, 0, false},
    {"MadeFromAnotherVersion", te::file_kind::audio, true, -50, 10, 0, true},
    {"NoLastThumbnailLoad", te::file_kind::photo, true, 0, 0, 0, true},
    {"LoadedBeforeTheFileChanged", te::file_kind::photo, true, 0, -10, 0, true},
    {"WhileLoading", te::file_kind::photo, false, 0, 0, 1, false},
    {"AfterAFailure", te::file_kind::photo, false, 0, 0, 2, false},
    {"WhilePending", te::file_kind::photo, false, 0, 0, 3, false},
};

class NeedsThumbnail : public testing::TestWithParam<needs_case> {};

TEST_P(NeedsThumbnail, AsksOnlyForMissingOrStaleThumbnails)
{
    const needs_case& c = GetParam();
    te::listed_file listed;
    listed.path = te::file_path(te::folder_path("/photos"), c.kind == te::file_kind::other ? "a.txt"
                                                             : c.kind == te::file_kind::video ? "a.mp4"
                                                             : c.kind == te::file_kind::audio ? "a.mp3" : "a.jpg");
    listed.modified = posix(year_2020);
    const auto item = std::make_shared<te::file_item>(listed);
    if (c.complete)
        item->thumbnail = pix::image(blob_of(std::string(20, 'x')), 4, 4, pix::format_jpeg);
    item->thumbnail_stamp = posix(year_2020 + c.stamp_offset).value();
    if (c.loaded_offset != 0)
        item->properties.set_date(prop::last_thumbnail_load, posix(year_2020 + c.loaded_offset));
    std::atomic<bool>* flags[] = {nullptr, &item->thumbnail_loading, &item->thumbnail_failed, &item->thumbnail_pending};
    if (flags[c.busy_flag])
        *flags[c.busy_flag] = true;
    EXPECT_EQ(item->needs_thumbnail(), c.needs);
}

INSTANTIATE_TEST_SUITE_P(Cases, NeedsThumbnail, testing::ValuesIn(needs_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemRefresh, LoadsThumbnailsAndNeverRetriesAFailureWhileTheItemLives)
{
    put("good.jpg", photo());
    put("bad.jpg", "no picture at all, only words");
    const auto good = shown("good.jpg");
    const auto bad = shown("bad.jpg");

    EXPECT_EQ(load({good, bad}), 1);
    EXPECT_TRUE(good->thumbnail.is_complete());
    EXPECT_LE(std::max(good->thumbnail.width(), good->thumbnail.height()), 64u);
    EXPECT_EQ(good->thumbnail_stamp, good->modified);
    EXPECT_FALSE(good->signature.is_empty()) << "photos take the signature of their thumbnail";
    EXPECT_EQ(good->properties.get_date(prop::last_thumbnail_load, te::date_t()).to_seconds_since_2000(),
              posix(clock.seconds).to_seconds_since_2000());
    EXPECT_FALSE(good->thumbnail_loading);
    EXPECT_FALSE(good->needs_thumbnail());
    EXPECT_TRUE(bad->thumbnail_failed);
    EXPECT_FALSE(bad->thumbnail.is_complete());

    const auto stored = index.find_stored_row({good->name, good->modified, static_cast<std::int64_t>(good->size)});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->signature, good->signature);

    EXPECT_EQ(load({good, bad}), 0) << "nothing is needed or tried again";
    const auto bad_again = shown("bad.jpg");
    EXPECT_EQ(load({bad_again}), 0);
    EXPECT_TRUE(bad_again->thumbnail_failed) << "a new item object for the same file is tried";
}

TEST_F(ItemRefresh, FilesOnTheCrashListTakeTheDesktopsCachedThumbnailWhenItIsCurrent)
{
    const std::string path = put("crashed.jpg", "opening this would fail the test: it is no picture");
    const std::string stale = put("stale.jpg", "neither is this");
    data.write("crashes.txt", path + "\n" + stale + "\n");
    context.crash_files.load(te::file_path(data / "crashes.txt"));
    const auto cache_thumbnail = [&](const std::string& file, std::time_t mtime) {
        const std::string uri = prop::shell_properties::file_uri(file);
        const std::string entry = prop::shell_properties::cache_entry(data / "cache/thumbnails/normal", uri);
        data.write(entry.substr(data.path().size() + 1),
                   test_support::png_bytes(48, 32, {{"tEXt", test_support::png_text("Thumb::URI", uri)},
                                                   {"tEXt", test_support::png_text("Thumb::MTime",
                                                                                   std::to_string(mtime))}}));
    };
    cache_thumbnail(path, year_2020);
    cache_thumbnail(stale, year_2020 - day);  // made before the file was last written

    const auto crashed = shown("crashed.jpg");
    const auto outdated = shown("stale.jpg");
    EXPECT_EQ(load({crashed, outdated}), 1);
    EXPECT_EQ(crashed->thumbnail.width(), 48u);
    EXPECT_EQ(crashed->thumbnail.format(), pix::format_png);
    EXPECT_FALSE(outdated->thumbnail.is_complete()) << "a stale cached thumbnail is not used";
    EXPECT_TRUE(outdated->thumbnail_failed);
    EXPECT_TRUE(context.crash_files.in_progress().empty());
}

TEST_F(ItemRefresh, CloudListingItemsTakeTheServicesThumbnailOnly)
{
    put("IMG_1.jpg", photo());  // a local file of the same name is never read
    te::cloud_item_info info;
    info.account_id = "*acct";
    info.id = "42";
    info.properties.set_string(prop::cloud_account_id, "*acct");
    info.properties.set_string(prop::file_name, "IMG_1.jpg");
    info.properties.set_date(prop::created, posix(year_2020));
    const auto listed = std::make_shared<te::file_item>(info);
    listed->folder = te::folder_path(dir.path());  // even a folder that holds such a file

    const pix::image picture(blob_of(photo()));
    pictures_from_service service(picture);
    EXPECT_EQ(load({listed}, &service), 1);
    EXPECT_EQ(service.asked, 1);
    EXPECT_EQ(listed->thumbnail.bytes().size(), picture.bytes().size());

    const auto other = std::make_shared<te::file_item>(info);
    EXPECT_EQ(load({other}), 0) << "no service";
    EXPECT_TRUE(other->thumbnail_failed);
}

TEST_F(ItemRefresh, JobsUseTheItemsAsTheyWereWhenPostedAndTheFlagsAsTheyAreNow)
{
    put("p.jpg", photo());
    put("q.jpg", photo());
    const auto item = shown("p.jpg");
    const auto other = shown("q.jpg");
    const std::vector<te::file_snapshot> refresh_job = te::snapshots_of({item}, te::snapshot_values::preserved);
    const std::vector<te::file_snapshot> thumbnail_job = te::snapshots_of({item, other});

    // After the jobs were posted, the user-interface thread changes the
    // item: it looks scanned, renamed and pictured now.
    item->properties.set_date(prop::last_scan, posix(clock.seconds + day));
    item->name = str::string_pool::instance().intern(str::text_range("renamed.jpg"));
    item->set_thumbnail(pix::image(blob_of(std::string(20, 'x')), 4, 4, pix::format_jpeg), item->modified);
    item->properties.set_date(prop::last_thumbnail_load, posix(clock.seconds + day));
    ASSERT_FALSE(item->needs_thumbnail());
    other->thumbnail_failed = true;  // a load that failed meanwhile

    EXPECT_EQ(loader.refresh_files(refresh_job, nullptr, 0), 1) << "the posted path, never scanned: read";
    EXPECT_STREQ(item->name.c_str(), "p.jpg") << "the listing's name came back to the item";
    EXPECT_EQ(last_scan(*item), posix(clock.seconds).to_seconds_since_2000());

    EXPECT_EQ(loader.load_thumbnails(thumbnail_job, nullptr, 0, small()), 1)
        << "the item lacked a thumbnail when posted; the failure flag is read as it is now";
    EXPECT_GT(item->thumbnail.width(), 4u);
    EXPECT_FALSE(other->thumbnail.is_complete());
}

// Runs every task at once on the calling thread, except the first place
// lookup: that one waits until the test lets it go, holding the indexing
// pass inside the read of its first file. User-interface tasks wait for the
// test's thread. Database tasks run one at a time, as on the program's
// database thread: the pass's folder walk and the test's refresh call in
// from two threads.
class first_lookup_held final : public te::async_strategy {
public:
    first_lookup_held(te::database& db, te::location_cache& places) : m_direct(db, places), m_ui(db, places) {}
    void queue_database(std::function<void(te::database&)> task) override
    {
        const std::lock_guard one_at_a_time(m_database_mutex);
        m_direct.queue_database(std::move(task));
    }
    void queue_location(std::function<void(te::location_cache&)> task) override
    {
        {
            std::unique_lock hold(m_mutex);
            if (!m_entered) {
                m_entered = true;
                m_changed.notify_all();
                m_changed.wait(hold, [this] { return m_released; });
            }
        }
        m_direct.queue_location(std::move(task));
    }
    void queue_ui(std::function<void()> task) override { m_ui.queue_ui(std::move(task)); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override
    {
        m_direct.load_item_flags(std::move(done));
    }

    // Waits (at most a minute) until the first lookup is held; true then.
    bool wait_until_held()
    {
        std::unique_lock hold(m_mutex);
        return m_changed.wait_for(hold, std::chrono::minutes(1), [this] { return m_entered; });
    }
    void release()
    {
        const std::lock_guard hold(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    void run_posted() { m_ui.run_posted(); }

private:
    te::direct_async_strategy m_direct;
    posted_to_this_thread m_ui;
    std::mutex m_mutex;
    std::recursive_mutex m_database_mutex;  // a task may queue another
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

// A first start on a folder being indexed: the shown items' refresh runs
// while the pass reads the same files. Each file is read once, by the pass,
// which gives the shown items what it read; a shown file outside the
// indexed folders is still read by the refresh.
TEST_F(ItemRefresh, FilesTheIndexingPassWillReadAreReadOnceByThePass)
{
    constexpr int photos = 4;
    std::vector<std::shared_ptr<te::file_item>> items;
    const std::string fixtures = std::string(TSV_FIXTURES_DIR) + "/photos/";
    const std::string picture = test_support::read_file(fixtures + "plain.bmp");
    const std::string coordinates = test_support::read_file(fixtures + "sidecar.xmp");  // no city: looked up
    for (const std::string name : {"indexed/p0", "indexed/p1", "indexed/p2", "indexed/p3", "elsewhere/q"}) {
        put(name + ".bmp", picture);
        put(name + ".xmp", coordinates);
    }
    for (int i = 0; i < photos; ++i)
        items.push_back(shown("indexed/p" + std::to_string(i) + ".bmp"));
    const auto outside = shown("elsewhere/q.bmp");
    ASSERT_TRUE(outside);

    first_lookup_held async(db, places);
    te::item_loader indexer(index, async, 1, clock);
    te::index_folders folders;
    folders.included.insert(te::folder_path(dir / "indexed"));
    platform::process_lock lock(data / "indexing.lock");
    std::int32_t stored = 0;
    std::thread pass([&] { stored = indexer.run_pass(folders, lock, 1000); });
    if (!async.wait_until_held()) {
        async.release();
        pass.join();
        FAIL() << "the pass never looked a place up; it stored " << stored;
    }

    items.push_back(outside);
    const std::int32_t read_by_refresh =
        indexer.refresh_files(te::snapshots_of(items, te::snapshot_values::preserved), nullptr, 0);
    async.release();
    pass.join();
    async.run_posted();

    EXPECT_EQ(stored, photos) << "the pass read every file of its folder";
    EXPECT_EQ(read_by_refresh, 1) << "the refresh read only the file outside the indexed folders";
    for (const auto& item : items) {
        EXPECT_FALSE(item->properties.is_null(prop::dimensions)) << item->name.c_str() << " got what was read";
    }
    EXPECT_EQ(indexer.refresh_files(te::snapshots_of(items, te::snapshot_values::preserved), nullptr, 0), 0)
        << "after the pass every file is stored as it is";
}

// A shown photo turned while the pass runs: the pass's walk listed it as
// it was, so the pass gives its item nothing of the turned version (it may
// have read it already, or reads it as the older listing names it). The
// refresh reads the turned file at once, not after the pass, and what the
// pass reads later does not undo that.
TEST_F(ItemRefresh, AFileWrittenWhileThePassRunsIsReadAtOnce)
{
    const std::string fixtures = std::string(TSV_FIXTURES_DIR) + "/photos/";
    put("indexed/p0.bmp", test_support::read_file(fixtures + "plain.bmp"));
    put("indexed/p0.xmp", test_support::read_file(fixtures + "sidecar.xmp"));  // a lookup holds the pass
    const std::string photo = put("indexed/turned.jpg", test_support::oriented_jpeg(96, 64, 6));

    first_lookup_held async(db, places);
    te::item_loader indexer(index, async, 1, clock);
    te::index_folders folders;
    folders.included.insert(te::folder_path(dir / "indexed"));
    platform::process_lock lock(data / "indexing.lock");
    std::thread pass([&] { (void)indexer.run_pass(folders, lock, 1000); });
    if (!async.wait_until_held()) {
        async.release();
        pass.join();
        FAIL() << "the pass never looked a place up";
    }

    // The turn, written a minute after the pass began.
    test_support::write_bytes(photo, test_support::oriented_jpeg(96, 64, 3));
    touch(photo, clock.seconds + 60);
    const auto item = shown("indexed/turned.jpg");
    const std::int32_t read = indexer.refresh_files(te::snapshots_of({item}, te::snapshot_values::preserved), nullptr, 0);
    async.run_posted();
    const std::int32_t while_the_pass_ran = item->properties.get_int(prop::orientation, 0);
    async.release();
    pass.join();
    async.run_posted();

    EXPECT_EQ(read, 1);
    EXPECT_EQ(while_the_pass_ran, 3) << "the turned file reached its item while the pass was held";
    EXPECT_EQ(item->properties.get_int(prop::orientation, 0), 3);
}

// Every entry of `properties` as "Key=value", in set order; of
// LastThumbnailLoad (the time a ".thm" was loaded) only that it is there.
std::vector<std::string> entries_of(const prop::set& properties)
{
    std::vector<std::string> out;
    for (const prop::key_val& entry : properties) {
        char value[512];
        const bool timed = entry.key == prop::last_thumbnail_load;
        out.push_back(std::string(entry.key->name) + "=" + (timed ? "set" : entry.format(value, sizeof value, false, false)));
    }
    return out;
}

std::string bytes_of(const pix::image& picture)
{
    const te::blob& bytes = picture.bytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A catalogue of its own in a folder of its own (database, a place table of
// Paris and London, loader on `clock`), for comparing what two ways of
// reading the same files store.
struct own_catalogue {
    struct place_tables {
        test_support::temp_folder folder;
        place_tables()
        {
            folder.write("countries.txt", "GB\tUnited Kingdom\tGBR\nFR\tFrance\tFRA\n");
            folder.write("states.txt", "GB\tENG\tEngland\nFR\t11\tÎle-de-France\n");
            folder.write("locations.txt", "1\t51.50853\t-0.12574\tENG\tGB\t8961989\tLondon\n"
                                          "2\t48.85341\t2.3488\t11\tFR\t2138551\tParis\n");
        }
    };

    explicit own_catalogue(const te::clock_i& clock) : loader(index, async, 1, clock)
    {
        db.open(te::folder_path(data.folder.path()), te::metadata_cache_name);
    }

    place_tables data;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db{index, context};
    te::location_cache places{te::folder_path(data.folder.path())};
    te::direct_async_strategy async{db, places};
    te::item_loader loader;
};

// `item`'s row as the pass stored it in `by_pass` is the row the whole read
// stored in `by_read`: the same properties, signature and thumbnail, but
// for what the pass alone gives a photo without a picture of its own.
void expect_row_as_read(own_catalogue& by_pass, own_catalogue& by_read, const te::file_item& item)
{
    SCOPED_TRACE(item.name.c_str());
    const te::item_row_key key{item.name, item.modified, static_cast<std::int64_t>(item.size)};
    const auto pass_stored = by_pass.index.find_stored_row(key);
    const auto read_stored = by_read.index.find_stored_row(key);
    ASSERT_TRUE(pass_stored);
    ASSERT_TRUE(read_stored);
    const prop::set& pass_row = pass_stored->properties;
    const prop::set& read_row = read_stored->properties;
    const te::image_signature& pass_signature = pass_stored->signature;
    const te::image_signature& read_signature = read_stored->signature;
    // A photo without a picture of its own has its grid thumbnail from
    // the pass too (ThePassStoresTheGridsThumbnailOfAPhotoWithoutAnEmbeddedOne),
    // and the time it was made.
    const pix::image read_thumbnail = by_read.db.load_thumbnail(key);
    const bool thumbnail_from_pass = !read_thumbnail.is_complete() && item.kind == te::file_kind::photo;
    std::vector<std::string> pass_entries = entries_of(pass_row);
    if (thumbnail_from_pass) {
        const auto made = std::find(pass_entries.begin(), pass_entries.end(), "LastThumbnailLoad=set");
        ASSERT_NE(made, pass_entries.end());
        pass_entries.erase(made);
    }
    EXPECT_EQ(pass_entries, entries_of(read_row));
    EXPECT_FALSE(pass_row.is_null(prop::last_scan));
    // A photo without a picture of its own has its signature from the
    // pass, where the whole read leaves it to the thumbnail load.
    if (!read_signature.is_empty()) {
        EXPECT_TRUE(pass_signature == read_signature);
    } else if (item.kind == te::file_kind::photo) {
        EXPECT_FALSE(pass_signature.is_empty());
    }
    if (!thumbnail_from_pass) {
        EXPECT_EQ(bytes_of(by_pass.db.load_thumbnail(key)), bytes_of(read_thumbnail));
    } else {
        EXPECT_TRUE(by_pass.db.load_thumbnail(key).is_complete());
    }
    if (std::string(item.name.c_str()) == "Paris.mov") {
        EXPECT_STREQ(pass_row.get_text(prop::country, ""), "France") << "the video's place, looked up";
    }
}

// A clock at a fixed time that notes the threads asking it: a refresh asks
// it on the thread reading a file. Each ask takes a millisecond, so that no
// one thread reads every file before the others have started.
class thread_noting_clock final : public te::clock_i {
public:
    te::date_t now() const override
    {
        {
            const std::lock_guard hold(m_mutex);
            m_threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return posix(year_2020 + 400 * day);
    }
    std::size_t threads() const
    {
        const std::lock_guard hold(m_mutex);
        return m_threads.size();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::set<std::thread::id> m_threads;
};

// Both refreshes of one file gave their items and indexes the same.
void expect_same_refresh(const te::file_item& one, const te::item_index_state& one_index, const te::file_item& other,
                         const te::item_index_state& other_index)
{
    EXPECT_EQ(entries_of(one.properties), entries_of(other.properties)) << "both clocks tell the same time";
    EXPECT_EQ(bytes_of(one.thumbnail), bytes_of(other.thumbnail));
    EXPECT_TRUE(one.signature == other.signature);
    const te::item_row_key key{one.name, one.modified, static_cast<std::int64_t>(one.size)};
    const auto one_row = one_index.find_stored_row(key);
    const auto other_row = other_index.find_stored_row(key);
    ASSERT_EQ(one_row.has_value(), other_row.has_value());
    if (!one_row)
        return;
    EXPECT_EQ(entries_of(one_row->properties), entries_of(other_row->properties));
    EXPECT_TRUE(one_row->signature == other_row->signature);
}

// A first look at a folder the index never read: the refresh reads its
// files on the loader's reading threads, and gives the items and the index
// what one reading thread gives, in the order the items are shown.
TEST_F(ItemRefresh, ReadsOnEveryReadingThreadAndGivesWhatOneThreadGives)
{
    const std::string camera = photo();  // EXIF, IPTC, XMP, a thumbnail, Orientation 6
    std::vector<std::string> names;
    for (int i = 0; i < 48; ++i) {
        const std::string stem = "first/f" + std::to_string(100 + i);
        switch (i % 4) {
        case 0: put(stem + ".jpg", camera); break;
        case 1: put(stem + ".jpg", test_support::oriented_jpeg(64, 48, 1 + i % 8)); break;
        case 2:
            put(stem + ".jpg", test_support::jpeg_bytes(16 + i, 12));
            put(stem + ".xmp", tags_xmp("<rdf:li>t" + std::to_string(i) + "</rdf:li>"));
            break;
        default: put(stem + ".jpg", "not a picture"); break;
        }
        names.push_back(stem + ".jpg");
    }
    const auto shown_all = [&] {
        std::vector<std::shared_ptr<te::file_item>> items;
        for (const std::string& name : names)
            items.push_back(shown(name));
        return items;
    };

    hand_clock still(index);
    own_catalogue alone(still);
    const std::vector<std::shared_ptr<te::file_item>> by_one = shown_all();
    const std::int32_t read = alone.loader.refresh_files(te::snapshots_of(by_one, te::snapshot_values::preserved), nullptr, 0);
    EXPECT_EQ(read, 36) << "every picture";

    thread_noting_clock noting;
    posted_to_this_thread ui(db, places);
    te::item_loader four(index, ui, 4, noting);
    const std::vector<std::shared_ptr<te::file_item>> by_four = shown_all();
    EXPECT_EQ(four.refresh_files(te::snapshots_of(by_four, te::snapshot_values::preserved), nullptr, 0), read);
    EXPECT_GE(noting.threads(), 2u) << "the files were read on one thread";

    // The items take what was read in the order shown: no item read has its
    // values while one read above it still lacks them.
    bool in_order = true;
    ui.run_posted_one_by_one([&] {
        bool gap = false;
        for (std::size_t i = 0; i < by_four.size(); ++i) {
            const bool given = !by_four[i]->properties.is_null(prop::last_scan);
            const bool read_alone = !by_one[i]->properties.is_null(prop::last_scan);
            in_order = in_order && !(given && gap);
            gap = gap || (read_alone && !given);
        }
    });
    EXPECT_TRUE(in_order) << "an item took its values before one shown above it";

    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        expect_same_refresh(*by_one[i], alone.index, *by_four[i], index);
    }
}

// The indexing pass alone stores for each file the row the shown items'
// whole read stores: the same properties (a video's position and its place
// looked up, a photo's EXIF, IPTC and XMP, an ".xmp" sidecar's values over
// the file's own, a ".thm" camera and picture), signature (the pass gives
// one to photos without a picture of their own too), thumbnail and a
// LastScan; so the refresh after the pass reads none of them again.
TEST_F(ItemRefresh, ThePassStoresTheRowTheWholeReadStores)
{
    const std::string fixtures = std::string(TSV_FIXTURES_DIR);
    const std::string xmp = test_support::read_file(fixtures + "/photos/sidecar.xmp");  // rating, tags, Paris
    put("trip/camera.jpg", test_support::read_file(fixtures + "/photos/camera.jpg"));
    put("trip/tagged.jpg", test_support::read_file(fixtures + "/photos/camera.jpg"));
    put("trip/tagged.xmp", xmp);
    put("trip/plain.bmp", test_support::read_file(fixtures + "/photos/plain.bmp"));
    put("trip/plain.xmp", xmp);
    put("trip/xmp.png", test_support::read_file(fixtures + "/photos/xmp.png"));
    put("trip/Paris.mov", test_support::read_file(fixtures + "/media/clip.mov"));  // a position, no place
    put("trip/clip.mp4", test_support::read_file(fixtures + "/media/clip.mp4"));
    put("trip/MVI_1.avi", test_support::read_file(fixtures + "/media/clip.avi"));
    put("trip/MVI_1.THM", test_support::read_file(fixtures + "/av/thumb.thm"));
    const std::vector<std::string> names = {"camera.jpg", "tagged.jpg", "plain.bmp", "xmp.png",
                                            "Paris.mov",  "clip.mp4",   "MVI_1.avi"};
    std::vector<std::shared_ptr<te::file_item>> items;
    for (const std::string& name : names)
        items.push_back(shown("trip/" + name));

    own_catalogue by_pass(clock);
    te::index_folders folders;
    folders.included.insert(te::folder_path(dir / "trip"));
    ASSERT_EQ(by_pass.loader.index_and_scan(folders, nullptr, 0), static_cast<std::int32_t>(names.size()));
    by_pass.db.flush_writes();

    own_catalogue by_read(clock);
    ASSERT_EQ(by_read.loader.refresh_files(te::snapshots_of(items, te::snapshot_values::preserved), nullptr, 0),
              static_cast<std::int32_t>(names.size()));
    by_read.db.flush_writes();

    for (const auto& item : items)
        expect_row_as_read(by_pass, by_read, *item);

    EXPECT_EQ(by_pass.loader.refresh_files(te::snapshots_of(items, te::snapshot_values::preserved), nullptr, 0), 0)
        << "after the pass every shown file is stored as it is";
}

// The thumbnail and signature the pass stored in `first_start` for `item`
// are those the grid's own load stored in `grid_alone`, byte for byte.
void expect_thumbnail_as_grid(own_catalogue& first_start, own_catalogue& grid_alone, const te::file_item& item)
{
    SCOPED_TRACE(item.name.c_str());
    const te::item_row_key key{item.name, item.modified, static_cast<std::int64_t>(item.size)};
    const pix::image by_pass = first_start.db.load_thumbnail(key);
    const pix::image by_grid = grid_alone.db.load_thumbnail(key);
    ASSERT_TRUE(by_grid.is_complete());
    EXPECT_TRUE(bytes_of(by_pass) == bytes_of(by_grid))
        << "stored by the pass: " << by_pass.bytes().size() << " bytes, by the grid: " << by_grid.bytes().size();
    EXPECT_EQ(by_pass.width(), by_grid.width());
    EXPECT_EQ(by_pass.height(), by_grid.height());
    const auto by_pass_row = first_start.index.find_stored_row(key);
    const auto by_grid_row = grid_alone.index.find_stored_row(key);
    ASSERT_TRUE(by_pass_row);
    ASSERT_TRUE(by_grid_row);
    EXPECT_FALSE(by_pass_row->signature.is_empty());
    EXPECT_TRUE(by_pass_row->signature == by_grid_row->signature);
}

// The items of `items` whose thumbnail `db` lacks, as the grid finds them.
std::vector<std::shared_ptr<te::file_item>> lacking_thumbnails(te::database& db,
                                                               const std::vector<std::shared_ptr<te::file_item>>& items)
{
    std::vector<std::shared_ptr<te::file_item>> lacking;
    for (const auto& item : items)
        if (!db.load_thumbnail({item->name, item->modified, static_cast<std::int64_t>(item->size)}).is_complete())
            lacking.push_back(item);
    return lacking;
}

// A first start over photos without an embedded thumbnail (a phone's,
// a scanner's, an edited export; one on its side by its EXIF orientation):
// the pass decodes each once, for its signature and for the thumbnail the
// grid shows, so that the grid finds every thumbnail stored and decodes
// none of them again, and each stored thumbnail is the one the grid's own
// load makes, byte for byte. Items shown before the pass reached their
// files take the pass's thumbnail with what it read.
TEST_F(ItemRefresh, ThePassStoresTheGridsThumbnailOfAPhotoWithoutAnEmbeddedOne)
{
    const std::string fixtures = std::string(TSV_FIXTURES_DIR) + "/photos/";
    put("bare/portrait.jpg", test_support::oriented_jpeg(1200, 800, 6));
    put("bare/export.jpg", test_support::oriented_jpeg(1000, 750, 0));
    put("bare/small.jpg", test_support::oriented_jpeg(200, 150, 0));  // smaller than the thumbnail
    put("bare/scan.bmp", test_support::read_file(fixtures + "plain.bmp"));
    put("bare/xmp.png", test_support::read_file(fixtures + "xmp.png"));
    const std::vector<std::string> names = {"portrait.jpg", "export.jpg", "small.jpg", "scan.bmp", "xmp.png"};
    const std::vector<std::shared_ptr<te::file_item>> items = shown_in("bare", names);
    const te::thumbnail_options grid;  // the grid's thumbnail size

    own_catalogue first_start(clock);
    te::index_folders folders;
    folders.included.insert(te::folder_path(dir / "bare"));
    ASSERT_EQ(first_start.loader.index_and_scan(folders, nullptr, 0), static_cast<std::int32_t>(names.size()));
    first_start.db.flush_writes();
    // The grid asks the database first and decodes only what it lacks.
    const std::vector<std::shared_ptr<te::file_item>> lacking = lacking_thumbnails(first_start.db, items);
    EXPECT_EQ(lacking.size(), 0u) << "photos the grid decodes again after the pass, of " << names.size();
    EXPECT_EQ(first_start.loader.load_thumbnails(te::snapshots_of(lacking), nullptr, 0, grid), 0);

    // The grid's own load of the same files, items fresh, in a catalogue of its own.
    const std::vector<std::shared_ptr<te::file_item>> fresh = shown_in("bare", names);
    own_catalogue grid_alone(clock);
    ASSERT_EQ(grid_alone.loader.load_thumbnails(te::snapshots_of(fresh), nullptr, 0, grid),
              static_cast<std::int32_t>(names.size()));
    grid_alone.db.flush_writes();
    for (const auto& item : items)
        expect_thumbnail_as_grid(first_start, grid_alone, *item);
    const pix::image upright = first_start.db.load_thumbnail(
        {items[0]->name, items[0]->modified, static_cast<std::int64_t>(items[0]->size)});
    EXPECT_LT(upright.width(), upright.height()) << "the photo on its side is stored upright";

    // Shown before the pass read them: the refresh leaves them to the pass,
    // which gives them its thumbnail; the grid has none left to make.
    // Each has a sidecar with a position, so that the pass waits inside
    // its first file's read (for the place) while the refresh runs.
    const std::string coordinates = test_support::read_file(fixtures + "sidecar.xmp");
    std::vector<std::shared_ptr<te::file_item>> early;
    for (const std::string& name : names) {
        put("early/" + name, test_support::read_file(dir / ("bare/" + name)));
        put("early/" + name.substr(0, name.find('.')) + ".xmp", coordinates);
        early.push_back(shown("early/" + name));
    }
    te::index_folders early_folders;
    early_folders.included.insert(te::folder_path(dir / "early"));
    own_catalogue shown_first(clock);
    first_lookup_held held(shown_first.db, shown_first.places);
    te::item_loader indexer(shown_first.index, held, 1, clock);
    platform::process_lock lock(data / "indexing.lock");
    std::thread pass([&] { (void)indexer.run_pass(early_folders, lock, 1000); });
    const bool entered = held.wait_until_held();
    EXPECT_EQ(indexer.refresh_files(te::snapshots_of(early, te::snapshot_values::preserved), nullptr, 0), 0);
    held.release();
    pass.join();
    held.run_posted();
    ASSERT_TRUE(entered);
    for (const auto& item : early)
        EXPECT_TRUE(item->thumbnail.is_complete()) << item->name.c_str();
    EXPECT_EQ(indexer.load_thumbnails(te::snapshots_of(early), nullptr, 0, grid), 0);
}

// Items shown before the pass stored their files (only their listing in
// hand) take thumbnails afterwards: the rows stored with them keep what the
// pass stored (the video's looked-up place, LastScan), so nothing is lost
// and the refresh after them reads nothing again.
TEST_F(ItemRefresh, AThumbnailLoadForAnItemShownBeforeThePassKeepsWhatThePassStored)
{
    put("trip/Paris.mov", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/media/clip.mov"));
    put("trip/p.jpg", photo());
    const std::vector<std::shared_ptr<te::file_item>> items = {shown("trip/Paris.mov"), shown("trip/p.jpg")};
    own_catalogue shown_before(clock);
    te::index_folders folders;
    folders.included.insert(te::folder_path(dir / "trip"));
    ASSERT_EQ(shown_before.loader.index_and_scan(folders, nullptr, 0), 2);

    EXPECT_EQ(shown_before.loader.load_thumbnails(te::snapshots_of(items), nullptr, 0, small()), 2);
    for (const auto& item : items) {
        SCOPED_TRACE(item->name.c_str());
        const auto stored = shown_before.index.find_stored_row({item->name, item->modified, static_cast<std::int64_t>(item->size)});
        ASSERT_TRUE(stored);
        const prop::set& row = stored->properties;
        EXPECT_FALSE(row.is_null(prop::last_scan));
        EXPECT_FALSE(row.is_null(prop::last_thumbnail_load));
        EXPECT_FALSE(row.is_null(prop::dimensions));
    }
    EXPECT_STREQ(items[0]->properties.get_text(prop::country, ""), "France");
    EXPECT_EQ(shown_before.loader.refresh_files(te::snapshots_of(items, te::snapshot_values::preserved), nullptr, 0), 0);
}

// Under ThreadSanitizer: the refresh and thumbnail jobs run on a worker
// while this thread, as the user-interface thread does, writes the shown
// items (their listing, properties and thumbnail) and applies what the
// jobs post. A job that read a shown item instead of its snapshot races
// with these writes, and may copy a property set or picture being freed.
TEST_F(ItemRefresh, JobsOnAWorkerLeaveTheShownItemsToTheirThread)
{
    std::vector<std::shared_ptr<te::file_item>> items;
    std::vector<te::listed_file> listings;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "w/f" + std::to_string(i) + ".jpg";
        put(name, photo());
        items.push_back(shown(name));
        for (const te::listed_file& file : te::list_folder_contents(te::folder_path(dir / "w"), false).files)
            if (file.path == items.back()->path())
                listings.push_back(file);
    }
    ASSERT_EQ(listings.size(), items.size());
    const std::vector<te::file_snapshot> refresh_job = te::snapshots_of(items, te::snapshot_values::preserved);
    const std::vector<te::file_snapshot> thumbnail_job = te::snapshots_of(items);
    posted_to_this_thread ui(db, places);
    te::item_loader on_worker(index, ui, 1, clock);

    std::atomic<bool> done{false};
    std::int32_t read = 0;
    std::int32_t made = 0;
    std::thread worker([&] {
        read = on_worker.refresh_files(refresh_job, nullptr, 0);
        made = on_worker.load_thumbnails(thumbnail_job, nullptr, 0, small());
        done = true;
    });
    do {
        for (std::size_t i = 0; i < items.size(); ++i) {
            te::file_item& item = *items[i];
            item.assign_listed_file(listings[i]);
            prop::set grown = item.properties;
            grown.set_int(prop::rating, static_cast<std::int32_t>(grown.size() % 5));
            item.set_properties(grown);
            item.set_thumbnail(pix::image(item.thumbnail), item.thumbnail_stamp);
        }
        ui.run_posted();
    } while (!done.load());
    worker.join();
    ui.run_posted();

    EXPECT_EQ(read, 4);
    EXPECT_EQ(made, 4);
    for (const auto& item : items) {
        EXPECT_TRUE(item->thumbnail.is_complete()) << item->name.c_str();
        EXPECT_FALSE(item->properties.is_null(prop::last_thumbnail_load)) << item->name.c_str();
    }
}

}  // namespace
