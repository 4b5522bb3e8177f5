// The indexing worker: the walk of the index locations, the scan of new
// files (crash list, bad files, many reading threads, "index later"), the
// cross-process lock, and the facts read from file names.
#include "catalogue/async_strategy.h"
#include "catalogue/file_name_facts.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_loader.h"
#include "catalogue/location_cache.h"
#include "catalogue/search.h"
#include "metadata/property_key.h"
#include "platform/process_lock.h"
#include "platform/temp_names.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <latch>
#include <map>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* name)
{
    return test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/" + name);
}

// A `width` x `height` JPEG with no EXIF block (so no embedded thumbnail)
// of scene `scene` at `quality`: 0 a bright disc high on the left over a
// dark ramp, 1 broad vertical stripes. The same scene at two sizes and
// qualities is a pair of copies as a person makes them.
std::string scene_jpeg(int scene, int width, int height, int quality)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double grey = 0;
            if (scene == 0)
                grey = std::hypot(u - 0.3, v - 0.35) < 0.2 ? 230 : 40 + 60 * v;
            else
                grey = static_cast<int>(u * 5) % 2 == 0 ? 200 : 30;
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(grey);
        }
    tjhandle handle = tjInitCompress();
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    const int failed =
        tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &bytes, &size, TJSAMP_420, quality, 0);
    std::string out = failed ? std::string() : std::string(reinterpret_cast<const char*>(bytes), size);
    tjFree(bytes);
    tjDestroy(handle);
    return out;
}

// Keeps the database tasks for the test to look at, runs place lookups at
// once over an empty place table.
class recording_async final : public te::async_strategy {
public:
    explicit recording_async(const std::string& empty_folder) : m_places(te::folder_path(empty_folder)) {}

    void queue_database(std::function<void(te::database&)> task) override { database_tasks.push_back(std::move(task)); }
    void queue_location(std::function<void(te::location_cache&)> task) override
    {
        ++location_lookups;
        if (on_location)
            on_location();
        task(m_places);
    }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }

    std::vector<std::function<void(te::database&)>> database_tasks;
    std::atomic<int> location_lookups{0};
    std::function<void()> on_location;  // runs at each lookup, on the reading thread

private:
    te::location_cache m_places;
};

class ItemLoader : public testing::Test {
protected:
    test_support::temp_folder dir;
    test_support::temp_folder no_places;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    recording_async async{no_places.path()};

    te::index_folders including(std::initializer_list<std::string> names) const
    {
        te::index_folders folders;
        for (const std::string& name : names)
            folders.included.insert(te::folder_path(dir / name));
        return folders;
    }

    // Walks `folders` and scans on `threads` threads; the files stored.
    std::int32_t index_pass(const te::index_folders& folders, unsigned threads = 1)
    {
        te::item_loader loader(index, async, threads);
        loader.index_folders(folders, nullptr, 0);
        return loader.scan_pending(nullptr, 0);
    }

    std::vector<std::string> listed_paths() const
    {
        std::vector<std::string> out;
        for (const auto& row : index.path_rows())
            out.push_back(te::file_path(row.folder, row.key.name.c_str()).str().substr(dir.path().size() + 1));
        std::sort(out.begin(), out.end());
        return out;
    }

    // The stored properties of the listed file `name`; empty when none.
    prop::set stored(const std::string& name) const
    {
        prop::set properties;
        for (const auto& row : index.path_rows())
            if (te::file_path(row.folder, row.key.name.c_str()).str() == dir / name)
                if (const auto stored = index.find_stored_row(row.key))
                    properties = stored->properties;
        return properties;
    }

    // A trip of folders of unequal sizes (day0 .. day4), the same names in
    // each, camera.jpg in the even days and latin1.jpg in the odd ones, so
    // that a file read with another folder's listing would show; the files
    // written.
    static constexpr int trip_sizes[] = {1, 6, 2, 9, 3};
    static std::string trip_name(int day, int i)
    {
        return "trip/day" + std::to_string(day) + "/p" + std::to_string(i) + ".jpg";
    }
    int write_trip()
    {
        const std::string photos[] = {fixture("camera.jpg"), fixture("latin1.jpg")};
        int files = 0;
        for (int f = 0; f < 5; ++f)
            for (int i = 0; i < trip_sizes[f]; ++i, ++files)
                dir.write(trip_name(f, i), photos[f % 2]);
        return files;
    }
};

TEST_F(ItemLoader, WalkListsMediaFilesOnceAndLeavesExcludedFoldersOut)
{
    dir.write("a/p.jpg", "x");
    dir.write("a/p.original.jpg", "x");  // an edit's backup: never an item, never counted
    dir.write("a/notes.txt", "x");
    dir.write("a/song.mp3", "x");
    dir.write("a/private/secret.jpg", "x");
    dir.write("a/private/deeper/more.jpg", "x");
    dir.write("a/private2/kept.jpg", "x");
    dir.write("b/clip.mp4", "x");
    dir.write("both/lost.jpg", "x");
    std::filesystem::create_directory_symlink(dir / "a", dir / "a/loop");  // a walk must not go round

    te::index_folders folders = including({"a", "b", "both"});
    folders.excluded.insert(te::folder_path(dir / "a/private"));
    folders.excluded.insert(te::folder_path(dir / "both"));
    te::item_loader loader(index, async, 1);
    loader.index_folders(folders, nullptr, 0);

    EXPECT_EQ(listed_paths(), (std::vector<std::string>{"a/p.jpg", "a/private2/kept.jpg", "a/song.mp3", "b/clip.mp4"}));
    EXPECT_EQ(async.database_tasks.size(), 1u) << "the cleanup of rows not seen is posted once per walk";
}

// A write killed in an indexed folder left its full-size private copy
// (and the toolkit's copy of it): the walk removes them, and nothing else,
// also in a folder no write of this run went into.
TEST_F(ItemLoader, WalkRemovesTheCopiesOfKilledWrites)
{
    const std::string gone = ".tessavorin-2147483000-12345-1";  // a process that cannot exist
    dir.write("a/p.jpg", "x");
    dir.write("a/" + gone + ".jpg", std::string(4096, 'c'));
    dir.write("a/deeper/" + gone + ".png._00_", std::string(4096, 'e'));
    dir.write("a/.tessavorin-notes.txt", "a user's file");
    const std::string live = dir.write("a/" + platform::temp_name(5, ".jpg"), "a write of this run");
    te::item_loader loader(index, async, 1);
    loader.index_folders(including({"a"}), nullptr, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / ("a/" + gone + ".jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir / ("a/deeper/" + gone + ".png._00_")));
    EXPECT_TRUE(std::filesystem::exists(dir / "a/.tessavorin-notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(dir / "a/p.jpg"));
    EXPECT_EQ(listed_paths(), std::vector<std::string>{"a/p.jpg"});
}

TEST_F(ItemLoader, WalkLeavesOutSubFoldersMetWhileTheStackIsFull)
{
    const std::size_t over = 6;
    for (std::size_t i = 0; i < te::item_loader::max_waiting_folders + over; ++i)
        dir.write("root/sub" + std::to_string(i) + "/p.jpg", "x");
    te::item_loader loader(index, async, 1);
    loader.index_folders(including({"root"}), nullptr, 0);
    EXPECT_EQ(index.path_count(), te::item_loader::max_waiting_folders);
    EXPECT_EQ(loader.progress().folder_count.load(), static_cast<std::int32_t>(te::item_loader::max_waiting_folders + 1));
}

TEST_F(ItemLoader, ScanReadsOnlyFilesTheIndexLacks)
{
    dir.write("photos/camera.jpg", fixture("camera.jpg"));
    dir.write("photos/latin1.jpg", fixture("latin1.jpg"));
    const te::index_folders folders = including({"photos"});

    EXPECT_EQ(index_pass(folders), 2);
    EXPECT_STREQ(stored("photos/camera.jpg").get_text(prop::camera, ""), "Canon EOS 5D");
    EXPECT_EQ(index_pass(folders), 0) << "nothing new: nothing read";

    dir.write("photos/latin1.jpg", fixture("latin1.jpg") + "changed");  // a new size is a new key
    EXPECT_EQ(index_pass(folders), 1);
}

// Copies of a photo that carries no EXIF thumbnail count as duplicates
// from the pass alone: no thumbnail has been made for the grid yet.
TEST_F(ItemLoader, PhotosWithoutEmbeddedThumbnailsGetTheirSignatureFromThePass)
{
    dir.write("copies/beach.jpg", scene_jpeg(0, 1200, 900, 92));
    dir.write("copies/beach small.jpg", scene_jpeg(0, 600, 450, 70));
    dir.write("copies/sub/beach again.jpg", scene_jpeg(0, 900, 675, 85));
    dir.write("copies/stripes.jpg", scene_jpeg(1, 1200, 900, 92));
    const te::index_folders folders = including({"copies"});
    ASSERT_EQ(index_pass(folders), 4);

    context.events.database_ready.set();
    const te::item_flag_map flags;
    te::query_inputs inputs;
    inputs.folders = &folders;
    inputs.flags = &flags;
    const te::item_set result = index.query_items(te::search_t{}, inputs).items;
    std::map<std::string, int> duplicates;
    for (const auto& file : result.files) {
        EXPECT_FALSE(file->thumbnail.is_complete()) << file->name.c_str();
        duplicates[file->name.c_str()] = file->duplicates;
    }
    EXPECT_EQ(duplicates, (std::map<std::string, int>{
                              {"beach again.jpg", 3}, {"beach small.jpg", 3}, {"beach.jpg", 3}, {"stripes.jpg", 1}}));
}

TEST_F(ItemLoader, CrashListedFileIsStoredFromItsNameOnly)
{
    dir.write("videos/Show.Name.S01E02.720p.mkv", "never opened");
    dir.write("videos/camera.jpg", fixture("camera.jpg"));
    dir.write("crashes.txt", dir / "videos/Show.Name.S01E02.720p.mkv" + "\n" + dir / "videos/camera.jpg" + "\n");
    context.crash_files.load(te::file_path(dir / "crashes.txt"));

    EXPECT_EQ(index_pass(including({"videos"})), 2);
    const prop::set show = stored("videos/Show.Name.S01E02.720p.mkv");
    EXPECT_STREQ(show.get_text(prop::show, ""), "Show Name");
    EXPECT_EQ(show.get_int(prop::episode, 0), 2);
    const prop::set photo = stored("videos/camera.jpg");
    EXPECT_FALSE(photo.is_null(prop::file_name));
    EXPECT_TRUE(photo.is_null(prop::camera)) << "a crash-listed file is never opened";
    EXPECT_TRUE(context.crash_files.in_progress().empty());
}

TEST_F(ItemLoader, BadFilesDoNotStopTheScan)
{
    const std::string good = fixture("camera.jpg");
    dir.write("mixed/empty.jpg", "");
    dir.write("mixed/truncated.jpg", good.substr(0, good.size() / 3));
    dir.write("mixed/noise.mp4", std::string(5000, '\x7f'));
    dir.write("mixed/gone.jpg", good);
    dir.write("mixed/good.jpg", good);
    te::item_loader loader(index, async, 1);
    loader.index_folders(including({"mixed"}), nullptr, 0);
    std::filesystem::remove(dir / "mixed/gone.jpg");  // vanishes between walk and scan

    EXPECT_EQ(loader.scan_pending(nullptr, 0), 4);
    EXPECT_STREQ(stored("mixed/good.jpg").get_text(prop::camera, ""), "Canon EOS 5D");
    EXPECT_TRUE(stored("mixed/gone.jpg").empty());
    EXPECT_FALSE(stored("mixed/noise.mp4").is_null(prop::file_name));
}

TEST_F(ItemLoader, ManyReadingThreadsStoreEveryFileAlike)
{
    const std::string photo = fixture("camera.jpg");
    const int copies = 24;
    for (int i = 0; i < copies; ++i)
        dir.write("many/copy" + std::to_string(i) + ".jpg", photo);
    EXPECT_EQ(index_pass(including({"many"}), 4), copies);
    EXPECT_EQ(index.stored_count(), static_cast<std::size_t>(copies));
    for (int i = 0; i < copies; ++i)
        EXPECT_STREQ(stored("many/copy" + std::to_string(i) + ".jpg").get_text(prop::camera, ""), "Canon EOS 5D");
    EXPECT_TRUE(context.crash_files.in_progress().empty());
}

// The reading threads move from folder to folder without waiting for each
// other: folders of unequal sizes, the same names in each, a different
// photo in every other folder, so that a file read with the listing of
// another folder would show. Files stored before are not read again.
TEST_F(ItemLoader, ReadingThreadsCrossFoldersAndEachFileKeepsItsFolder)
{
    const int files = write_trip();
    EXPECT_EQ(index_pass(including({"trip/day1"})), 6);
    (void)context.events.database_maintenance.try_wait();

    EXPECT_EQ(index_pass(including({"trip"}), 4), files - 6);
    EXPECT_TRUE(context.events.database_maintenance.try_wait());
    EXPECT_EQ(index.stored_count(), static_cast<std::size_t>(files));
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < trip_sizes[f]; ++i) {
            const std::string name = trip_name(f, i);
            EXPECT_EQ(std::string(stored(name).get_text(prop::camera, "")) == "Canon EOS 5D", f % 2 == 0) << name;
        }
    EXPECT_TRUE(context.crash_files.in_progress().empty());

    // "Index later" stops every thread after the file in its hand.
    te::item_index_state fresh(context);
    te::item_loader loader(fresh, async, 4);
    loader.index_folders(including({"trip"}), nullptr, 0);
    loader.progress().index_later = true;
    const std::int32_t read = loader.scan_pending(nullptr, 0);
    EXPECT_GE(read, 1);
    EXPECT_LE(read, 4);
}

// The walk and the scan at once, as a pass runs them with the lock: the
// readers take each folder as the walk lists it, with the walk's listing.
// Every file is stored once with its own folder's photo and a LastScan, the
// path rows are the walk's, folders stored before are not read again, and
// a second pass reads nothing.
TEST_F(ItemLoader, WalkAndScanAtOnceStoreEveryFileWithItsFolderOnce)
{
    const int files = write_trip();
    dir.write("trip/day3/notes.txt", "x");
    EXPECT_EQ(index_pass(including({"trip/day1"})), 6);

    te::item_loader loader(index, async, 4);
    EXPECT_EQ(loader.index_and_scan(including({"trip"}), nullptr, 0), files - 6);
    EXPECT_EQ(index.stored_count(), static_cast<std::size_t>(files));
    EXPECT_EQ(index.path_count(), static_cast<std::size_t>(files));
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < trip_sizes[f]; ++i) {
            const std::string name = trip_name(f, i);
            const prop::set properties = stored(name);
            EXPECT_EQ(std::string(properties.get_text(prop::camera, "")) == "Canon EOS 5D", f % 2 == 0) << name;
            EXPECT_FALSE(properties.is_null(prop::last_scan)) << name << ": stamped by the pass that read it";
        }
    EXPECT_TRUE(context.crash_files.in_progress().empty());
    EXPECT_EQ(loader.progress().scan_total, 0);
    EXPECT_EQ(loader.index_and_scan(including({"trip"}), nullptr, 0), 0) << "nothing left to read";

    // A request that moved on stops the pass: it stores nothing.
    te::item_index_state fresh(context);
    te::item_loader stopped(fresh, async, 2);
    const std::atomic<std::uint32_t> generation{2};
    EXPECT_EQ(stopped.index_and_scan(including({"trip"}), &generation, 1), 0);
    EXPECT_EQ(fresh.stored_count(), 0u);
}

TEST_F(ItemLoader, CoordinatesWithoutPlaceAreLookedUpBeforeStoring)
{
    dir.write("trip/beach.jpg", fixture("latin1.jpg"));
    dir.write("trip/nowhere.bmp", fixture("plain.bmp"));
    dir.write("trip/nowhere.xmp", fixture("sidecar.xmp"));  // coordinates, no city
    EXPECT_EQ(index_pass(including({"trip"})), 2);
    EXPECT_EQ(async.location_lookups.load(), 1) << "latin1.jpg names its city already";
    EXPECT_FALSE(stored("trip/nowhere.bmp").is_null(prop::latitude));
}

TEST_F(ItemLoader, ScanStopsAfterTheFileInHandOnIndexLaterOrANewerRequest)
{
    for (int i = 0; i < 3; ++i)
        dir.write("later/p" + std::to_string(i) + ".jpg", fixture("latin1.jpg") + std::to_string(i));
    {
        te::item_loader loader(index, async, 1);
        loader.index_folders(including({"later"}), nullptr, 0);
        loader.progress().index_later = true;
        EXPECT_EQ(loader.scan_pending(nullptr, 0), 1);
    }
    te::item_loader loader(index, async, 1);
    const std::atomic<std::uint32_t> generation{8};
    EXPECT_EQ(loader.scan_pending(&generation, 7), 0) << "a newer request has started";
    context.begin_closing();
    EXPECT_EQ(loader.scan_pending(nullptr, 0), 0);
}

// The run closes while each reading thread is in the middle of a file (its
// place lookup): every thread finishes the file in hand and takes no other,
// and a walk once closing leaves the listed paths and the stored rows alone.
TEST_F(ItemLoader, ClosingStopsEachReaderAtItsNextFileAndTheWalkChangesNothing)
{
    constexpr int files = 12;
    for (int i = 0; i < files; ++i) {
        dir.write("trip/nowhere" + std::to_string(i) + ".bmp", fixture("plain.bmp") + std::to_string(i));
        dir.write("trip/nowhere" + std::to_string(i) + ".xmp", fixture("sidecar.xmp"));  // coordinates, no city
    }
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        te::app_context run{std::make_unique<platform::null_secret_backend>()};
        te::item_index_state state{run};
        recording_async places{no_places.path()};
        te::item_loader loader(state, places, threads);
        loader.index_folders(including({"trip"}), nullptr, 0);
        ASSERT_EQ(state.path_count(), static_cast<std::size_t>(files));
        const std::size_t cleanups = places.database_tasks.size();

        std::latch all_in_hand(threads);
        places.on_location = [&] {
            all_in_hand.arrive_and_wait();  // each reader holds a file
            run.begin_closing();
        };
        const std::int32_t stored = loader.scan_pending(nullptr, 0);
        EXPECT_EQ(stored, static_cast<std::int32_t>(threads)) << "the files in hand, and no other";
        EXPECT_EQ(run.jobs.items_indexed.load(), static_cast<std::int32_t>(threads));

        loader.index_folders(including({"trip"}), nullptr, 0);
        EXPECT_EQ(state.path_count(), static_cast<std::size_t>(files)) << "the paths stay as they were";
        EXPECT_EQ(places.database_tasks.size(), cleanups) << "no cleanup of rows the walk did not see";
    }
}

// A walk that a newer pass has overtaken (the counter moved before or while
// it walked) saw only part of the folders, or none: it leaves the listed
// paths and posts no cleanup, so no stored row loses its day for it.
TEST_F(ItemLoader, WalkOvertakenByANewerPassChangesNoPathsAndPostsNoCleanup)
{
    const int files = write_trip();
    EXPECT_EQ(index_pass(including({"trip"})), files);
    ASSERT_EQ(index.path_count(), static_cast<std::size_t>(files));
    const std::size_t cleanups = async.database_tasks.size();

    te::item_loader loader(index, async, 2);
    const std::atomic<std::uint32_t> generation{5};
    loader.index_folders(including({"trip"}), &generation, 4);
    EXPECT_EQ(index.path_count(), static_cast<std::size_t>(files)) << "the walk alone";
    EXPECT_EQ(async.database_tasks.size(), cleanups) << "the walk alone";
    EXPECT_EQ(loader.index_and_scan(including({"trip"}), &generation, 4), 0);
    EXPECT_EQ(index.path_count(), static_cast<std::size_t>(files)) << "walk and scan";
    EXPECT_EQ(async.database_tasks.size(), cleanups) << "walk and scan";
}

TEST_F(ItemLoader, PassSkipsItsScanWhileAnotherProcessHoldsTheLock)
{
    dir.write("locked/p.jpg", fixture("latin1.jpg"));
    const std::string lock_file = dir / te::indexing_lock_name;
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::process_lock other(lock_file);
        char byte = other.try_lock_for(0) ? 'y' : 'n';
        (void)!::write(held[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    te::item_loader loader(index, async, 1);
    platform::process_lock lock(lock_file);
    EXPECT_EQ(loader.run_pass(including({"locked"}), lock, 0), 0);
    EXPECT_EQ(index.path_count(), 1u) << "the walk still runs";
    EXPECT_FALSE(lock.is_held());

    (void)!::write(release[1], &byte, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(loader.run_pass(including({"locked"}), lock, 0), 1) << "the lock is free again";
    EXPECT_FALSE(lock.is_held()) << "a pass lets go of the lock after its scan";
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
}

struct name_case {
    const char* name;
    const char* show;
    int season;
    int episode;
    const char* title;
    int year;
};

const name_case name_cases[] = {
    {"Show.Name.S01E02.720p.mkv", "Show Name", 1, 2, "", 0},
    {"Film-Title.2019.1080p.mp4", "", 0, 0, "Film Title", 2019},
    {"Doc.Part.2of5.avi", "Doc Part", 0, 2, "", 0},
    {"Movie.2019.mkv", "", 0, 0, "Movie", 2019},
    {"Movie 2019.mkv", "", 0, 0, "", 0},            // no dot before the year
    {"Movie.2019mkv.avi", "", 0, 0, "", 0},         // no dot after the year
    {"A.s01e02.B.s03e04.mkv", "A s01e02 B", 3, 4, "", 0},  // the last one wins
    {"Old.1899.Film.mp4", "", 0, 0, "", 0},         // only 19xx and 20xx
    {"Show.Name.S01E02.jpg", "", 0, 0, "", 0},      // photos get nothing
    {"/videos/Other.Show.s10e11.mkv", "Other Show", 10, 11, "", 0},
};

TEST(FileNameFacts, VideoNamesGiveShowSeasonEpisodeTitleAndYear)
{
    for (const name_case& c : name_cases) {
        SCOPED_TRACE(c.name);
        prop::set properties;
        te::scan_info_from_title(properties, c.name);
        EXPECT_STREQ(properties.get_text(prop::show, ""), c.show);
        EXPECT_EQ(properties.get_int(prop::season, 0), c.season);
        EXPECT_EQ(properties.get_int(prop::episode, 0), c.episode);
        EXPECT_STREQ(properties.get_text(prop::title, ""), c.title);
        EXPECT_EQ(properties.get_int(prop::year, 0), c.year);
    }
}

TEST(FileNameFacts, NeedsLocationOnlyWithCoordinatesAndNoCity)
{
    prop::set properties;
    EXPECT_FALSE(properties.needs_location());
    properties.set_real(prop::latitude, 48.8f);
    EXPECT_FALSE(properties.needs_location()) << "longitude missing";
    properties.set_real(prop::longitude, 0.0f);
    EXPECT_TRUE(properties.needs_location()) << "0 is a place";
    properties.set_string(prop::city, "Paris");
    EXPECT_FALSE(properties.needs_location());
    properties.set_string(prop::city, "");
    EXPECT_TRUE(properties.needs_location()) << "an empty city is no city";
    properties.set_real(prop::longitude, 180.0f);
    EXPECT_FALSE(properties.needs_location()) << "180 is no coordinate";
}

}  // namespace
