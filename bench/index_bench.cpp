// bench/index_bench.cpp: the item index and the metadata cache at the size
// of a large collection (bench/search_library.h, 200,000 items):
//  - loading 200,000 stored rows at start (open, read, install), on one
//    thread and with the load's helper threads, beside the peer: the
//    sqlite3 shell reading the same rows of the same file;
//    "bytes_per_row" is the index's heap and string-pool memory per row
//    after the database is closed again (thumbnails are never held);
//  - a five-term query over the rows: the summary a navigation entry asks
//    for (every local row tested), and query_items over the same rows held
//    as cloud entries (items made for every match), each on one thread and
//    with helpers, beside the peer: the sqlite3 shell answering a WHERE of
//    five terms over the same file;
// (The duplicate count has bench/duplicates_bench.cpp.) Signatures are
// made-up: each picture has its own contrast, its bytes drawn up to it.
//
// Then a first indexing pass over a camera's folders, on one to all cores,
// beside exiftool and beside the floor of the same reads on as many threads
// with nothing shared, and over photos without an embedded thumbnail,
// beside djpeg's reduced decode (see below), alone and followed by the
// grid's thumbnail load of the same photos; and the reads of portrait and
// upright photos apart, beside exiftool reading each kind.
#include "bench/search_library.h"
#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/item_loader.h"
#include "catalogue/item_snapshot.h"
#include "catalogue/location_cache.h"
#include "catalogue/search.h"
#include "media/codecs.h"
#include "foundation/folder_listing.h"
#include "foundation/task_queue.h"
#include "foundation/work_crew.h"
#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "platform/process_io.h"
#include "platform/threads.h"
#include "shell/database_thread.h"

#include "camera_library.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t row_count = 200'000;
constexpr const char* five_terms = "#holiday city:Paris >=3 @photo with:Created";

using camera_library::mix;

te::image_signature signature_of(std::size_t i)
{
    te::image_signature s;
    const std::size_t source = i % 10 == 9 ? i - 1 : i;
    const std::uint32_t contrast = 24 + mix(static_cast<std::uint32_t>(source)) % 222;
    for (std::uint32_t j = 0; j < 64; ++j)
        s.bytes[j] = static_cast<std::uint8_t>(mix(static_cast<std::uint32_t>(source * 64 + j)) % (contrast + 1));
    if (source != i)
        s.bytes[i % 64] = static_cast<std::uint8_t>(s.bytes[i % 64] ^ 3);
    return s;
}

te::item_row_key key_of(const search_library::item& item, std::size_t i)
{
    return {item.path.name(), 132'000'000'000'000'000ULL + i * 10'000'000ULL, static_cast<std::int64_t>(1000 + i)};
}

struct run_state {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
};

// The library written once to a database file, and kept in an index.
struct collection {
    std::string folder = platform::run_temp_folder();
    std::string file = folder + "/" + te::metadata_cache_name + ".db";
    run_state state;

    collection()
    {
        const auto& items = search_library::make_library(row_count);
        te::database db(state.index, state.context);
        db.open(te::folder_path(folder), te::metadata_cache_name);
        for (std::size_t i = 0; i < items.size(); ++i)
            state.index.update_properties(items[i].path.folder(), key_of(items[i], i), items[i].properties,
                                          signature_of(i), {});
        db.flush_writes();
    }
};

collection& library()
{
    static collection c;
    return c;
}

std::size_t heap_bytes()
{
    return mallinfo2().uordblks + str::string_pool::arena_bytes();
}

// Times the open alone: the heap is measured, and the index made and freed
// again, with the clock stopped. The CPU time is that of the whole process
// (the load's helper threads included); `helpers` (the argument) is the
// database's load helpers: that many decode rows and that many store and
// count them, beside the database thread (0: one thread does it all).
void load_rows(benchmark::State& state)
{
    const collection& c = library();
    std::size_t loaded = 0;
    double per_row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = heap_bytes();
        std::optional<run_state> run(std::in_place);
        std::optional<te::database> db(std::in_place, run->index, run->context);
        db->set_load_helpers(static_cast<unsigned>(state.range(0)));
        state.ResumeTiming();
        db->open(te::folder_path(c.folder), te::metadata_cache_name);
        loaded = run->index.stored_count();
        state.PauseTiming();
        db->close();
        per_row = static_cast<double>(heap_bytes() - before) / static_cast<double>(loaded);
        db.reset();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(loaded);
    state.counters["bytes_per_row"] = per_row;
}
BENCHMARK(load_rows)
    ->ArgName("helpers")
    ->Arg(0)
    ->Arg(te::work_crew::helpers_for(3))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5);

// Times `command` run by the shell; an error when it fails.
void time_command(benchmark::State& state, const std::string& command)
{
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the command failed");
}

// Times the sqlite3 shell running `sql` (no double quotes) on the
// library's file, its output dropped.
void time_sqlite3_shell(benchmark::State& state, const std::string& sql)
{
    time_command(state, "sqlite3 -batch '" + library().file + "' \"" + sql + "\" > /dev/null");
}

void peer_sqlite3_shell_reads_rows(benchmark::State& state)
{
    time_sqlite3_shell(state, "select name, modified, size, hex(properties), hex(hash) from item_properties");
}
BENCHMARK(peer_sqlite3_shell_reads_rows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The five-term benchmarks run on the calling thread alone (helpers:0) and
// with the helpers a query uses by default; the CPU time is that of the
// whole process.
unsigned default_query_helpers()
{
    return std::max(std::thread::hardware_concurrency(), 1u) - 1;
}

void alone_and_with_helpers(benchmark::internal::Benchmark* b)
{
    b->ArgName("helpers")
        ->Arg(0)
        ->Arg(default_query_helpers())
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

void summary_five_terms(benchmark::State& state)
{
    te::item_index_state& index = library().state.index;
    index.set_query_helpers(static_cast<unsigned>(state.range(0)));
    const te::search_t query = te::search_t::parse(five_terms);
    te::search_t everywhere = query;
    everywhere.selectors.push_back(te::item_selector{te::folder_path("/home"), str::string_pool::instance().intern_static("*.*"), true});
    int items = 0;
    for (auto _ : state)
        items = index.summary_of(everywhere).items;
    state.counters["matched"] = items;
}
BENCHMARK(summary_five_terms)->Apply(alone_and_with_helpers);

// The peer: the sqlite3 shell counting the rows of the same file that pass
// a WHERE of five terms (a full scan of 200,000 rows, shell start included).
void peer_sqlite3_shell_five_terms(benchmark::State& state)
{
    time_sqlite3_shell(state, "select count(*) from item_properties where name like 'IMG%' and size % 10 = 3 "
                              "and modified > 0 and length(properties) > 40 and hash is not null");
}
BENCHMARK(peer_sqlite3_shell_five_terms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void query_five_terms_over_cloud_rows(benchmark::State& state)
{
    static run_state run;
    static const bool filled = [] {
        const auto& items = search_library::make_library(row_count);
        std::vector<te::cloud_item_info> listed;
        for (std::size_t i = 0; i < items.size(); ++i) {
            prop::set set = items[i].properties;
            const std::string id = "id" + std::to_string(i);
            set.set_string(prop::cloud_account_id, "Cloud-0");
            set.set_string(prop::id, id);
            set.set_text(prop::file_name, items[i].path.name());
            listed.push_back({"Cloud-0", id, std::move(set), {}});
        }
        run.index.add_cloud_items(listed);
        run.context.events.database_ready.set();
        return true;
    }();
    benchmark::DoNotOptimize(filled);
    run.index.set_query_helpers(static_cast<unsigned>(state.range(0)));
    const te::search_t query = te::search_t::parse(five_terms);
    std::size_t found = 0;
    for (auto _ : state)
        found = run.index.query_items(query, te::query_inputs{}).items.files.size();
    state.counters["matched"] = static_cast<double>(found);
}
BENCHMARK(query_five_terms_over_cloud_rows)->Apply(alone_and_with_helpers);

// ---- Indexing a camera's folders (bench/camera_library.h: distinct
// camera-like JPEGs with phone-sized EXIF thumbnails, GPS positions, maker
// notes and XMP packets, 100 to a folder): the walk and the scan at once
// (item_loader::index_and_scan), the place of every position looked up in
// the real place tables (when the build made them; else in empty ones),
// and the write of every row to a fresh database by the program's database
// thread, as one first indexing pass does, in files per second, with one
// reading thread and with one per core the process may use (the goal: the
// second at least 0.8 x cores x the first on an idle machine; run it under
// `taskset -c 0,1` for a 2-core figure), over 2,000 files and over 20,000 (the cost
// per file should stay flat; the larger set is made, some 19 GB, only when
// TSV_BENCH_LARGE is set). "read_per_file" is the bytes the process read
// per file (/proc/self/io's rchar: every read call, the database's too);
// "write_tail_ms" the time the database thread still writes after the last
// file was read. The pass runs at idle priority, as in the program; with
// TSV_BENCH_NORMAL_PRIORITY set it runs at the normal one (on a busy
// machine, for the pass's own scaling rather than the CPU time left over).
// Then the same pass with the files dropped from the page cache first
// ("disk_per_file": the bytes read from the disk per file). The peer is
// `exiftool -fast` reading the same files' metadata, one process for all of
// them; "peer_start_ms" is its start-up (the same command on one file),
// which the per-file figure leaves out.

constexpr int small_library = 2000;
constexpr int large_library = 20000;

// Drops the files under `folder` from the page cache.
void evict(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const platform::result<platform::file_handle> file =
            platform::file_handle::open_read(entry.path().string(), false);
        if (file)
            ::posix_fadvise(file->fd(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

#ifndef TSV_PLACE_TABLES_DIR
#define TSV_PLACE_TABLES_DIR ""
#endif

// The place tables, loaded once (the program loads them once a run): the
// build's real ones when it made them, else empty ones.
te::location_cache& place_tables()
{
    static te::location_cache places = [] {
        const te::folder_path built = te::folder_path::from_text(TSV_PLACE_TABLES_DIR);
        const bool made = !built.is_empty() && std::filesystem::exists(te::file_path(built, "locations.txt").str());
        return te::location_cache(made ? built : te::folder_path(platform::run_temp_folder()));
    }();
    places.ensure_loaded();
    return places;
}

// Drops the database cleanup (the database is fresh); looks places up at
// once, one lookup at a time as the program's locations thread does.
class bench_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)> task) override
    {
        const std::lock_guard hold(m_mutex);
        task(place_tables());
    }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }

private:
    std::mutex m_mutex;
};

// ---- Photos that carry no embedded thumbnail (an edited export, a
// download): the pass decodes each one reduced for its signature. A folder
// of `count` camera-sized pictures (the camera library's scenes, shared)
// with no EXIF block, made once in the temporary folder; the peer is
// libjpeg-turbo's own `djpeg -scale 1/8` decoding the same files, one
// process a file.
constexpr int bare_library_size = 100;

std::filesystem::path bare_library(int count)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tessavorin-bare-library-" + std::to_string(count));
    if (fs::exists(root / ".complete"))
        return root;
    std::vector<std::vector<std::uint8_t>> scenes(camera_library::scene_count);
    for (std::size_t s = 0; s < scenes.size(); ++s)
        scenes[s] = camera_library::detail::encode(
            camera_library::detail::draw_scene(static_cast<std::uint32_t>(1000 + s), camera_library::picture_width,
                                               camera_library::picture_height, 2),
            camera_library::picture_width, camera_library::picture_height, 90);
    for (int n = 0; n < count; ++n) {
        const fs::path file = camera_library::file(root, n);
        fs::create_directories(file.parent_path());
        const std::vector<std::uint8_t>& scene = scenes[static_cast<std::size_t>(n) % scenes.size()];
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
        if (!out)
            std::abort();
    }
    std::ofstream(root / ".complete").put('\n');
    return root;
}

// The CPU time of the finished child processes so far, milliseconds.
double children_cpu_ms()
{
    rusage used{};
    ::getrusage(RUSAGE_CHILDREN, &used);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(used.ru_utime) + ms(used.ru_stime);
}

// "cpu_ms_per_file": the children's CPU time per file (the process starts
// included), beside the pass's process CPU time.
void peer_djpeg_reduces_bare_library(benchmark::State& state)
{
    const std::filesystem::path library = bare_library(bare_library_size);
    const double before = children_cpu_ms();
    time_command(state, "find '" + library.string() + "' -name '*.JPG' -exec djpeg -scale 1/8 {} ';' > /dev/null");
    state.SetItemsProcessed(state.iterations() * bare_library_size);
    state.counters["cpu_ms_per_file"] =
        (children_cpu_ms() - before) / static_cast<double>(state.iterations() * bare_library_size);
}
BENCHMARK(peer_djpeg_reduces_bare_library)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The index's folders with `library` its only included one.
te::index_folders only_folder(const std::filesystem::path& library)
{
    te::index_folders folders;
    folders.included.insert(te::folder_path(library.string()));
    return folders;
}

// Empties `folder` (made when missing), for a pass's new cache files.
void empty_folder(const std::string& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

// A first start over the same photos: the pass (one reading thread), then
// the grid's thumbnail load of every file as the grid asks for it (the
// stored thumbnail from the database, else the file decoded), the rows
// written on the same thread; the time is both together. The process CPU
// time beside djpeg's per file; "grid_decodes_per_file" is the share of
// files the grid decoded again after the pass.
void bare_photos_pass_then_grid(benchmark::State& state)
{
    const std::filesystem::path library = bare_library(bare_library_size);
    const te::index_folders folders = only_folder(library);
    std::vector<te::folder_path> shown;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(library))
        if (entry.is_directory())
            shown.emplace_back(entry.path().string());
    shown.emplace_back(library.string());
    const std::string db_folder = platform::run_temp_folder() + "/pass-then-grid-bench";
    std::int64_t decoded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        empty_folder(db_folder);
        run_state run;
        te::database db(run.index, run.context);
        db.open(te::folder_path(db_folder), te::metadata_cache_name);
        te::direct_async_strategy async(db, place_tables());
        te::item_loader loader(run.index, async, 1);
        state.ResumeTiming();
        if (loader.index_and_scan(folders, nullptr, 0) != bare_library_size)
            state.SkipWithError("not every file was stored");
        db.flush_writes();
        for (const te::folder_path& folder : shown) {
            std::vector<std::shared_ptr<te::file_item>> lacking;
            for (const te::listed_file& file : te::list_folder_contents(folder, false).files) {
                auto item = std::make_shared<te::file_item>(file);
                if (!db.load_thumbnail({item->name, item->modified, static_cast<std::int64_t>(item->size)})
                         .is_complete())
                    lacking.push_back(std::move(item));
            }
            decoded += loader.load_thumbnails(te::snapshots_of(lacking), nullptr, 0, te::thumbnail_options{});
        }
        db.flush_writes();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    const double files = static_cast<double>(state.iterations()) * bare_library_size;
    state.SetItemsProcessed(state.iterations() * bare_library_size);
    state.counters["grid_decodes_per_file"] = static_cast<double>(decoded) / files;
}
BENCHMARK(bare_photos_pass_then_grid)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

// The pass over `folders` as the program's indexing thread runs it: at idle
// priority when `idle`, its reading threads too (beside the database thread
// at the normal one); walking and reading at once when `at_once`, else the
// whole walk first. Returns the files stored.
std::int32_t indexing_pass(te::item_loader& loader, const te::index_folders& folders, bool at_once, bool idle)
{
    std::int32_t stored = 0;
    std::thread indexing([&] {
        if (idle)
            platform::set_idle_priority();
        if (at_once) {
            stored = loader.index_and_scan(folders, nullptr, 0);
        } else {
            loader.index_folders(folders, nullptr, 0);
            stored = loader.scan_pending(nullptr, 0);
        }
    });
    indexing.join();
    return stored;
}

// Arguments: the number of files, the reading threads (0: one per core),
// 1 to drop the files from the page cache before each pass, 1 to walk
// and read at once as the program does (0: the whole walk first, then the
// reads, for comparison), and 0 for the files without embedded thumbnails
// (bare_library) in place of the camera's.
void index_camera_library(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    if (files > small_library && std::getenv("TSV_BENCH_LARGE") == nullptr) {
        state.SkipWithError("set TSV_BENCH_LARGE to make and index the 20,000 files");
        return;
    }
    const bool camera = state.range(4) != 0;
    const std::filesystem::path library = camera ? camera_library::folder(files) : bare_library(files);
    const bool cold = state.range(2) != 0;
    const bool at_once = state.range(3) != 0;
    // On a machine other work keeps busy, idle priority measures what that
    // work leaves over; TSV_BENCH_NORMAL_PRIORITY measures the pass itself.
    const bool idle = std::getenv("TSV_BENCH_NORMAL_PRIORITY") == nullptr;
    platform::tune_allocator_for_workers();  // as the program starts
    (void)place_tables();
    const te::index_folders folders = only_folder(library);
    const std::string db_folder = platform::run_temp_folder() + "/index-bench";
    std::int32_t stored = 0;
    platform::process_io_counts read{};
    std::chrono::steady_clock::duration write_tail{};
    for (auto _ : state) {
        state.PauseTiming();
        empty_folder(db_folder);
        run_state run;
        te::database db(run.index, run.context);
        platform::task_queue tasks;
        // The program's database thread, writing rows as the readers add them.
        std::thread cache([&] { te::start_database(run.context, db, tasks, te::folder_path(db_folder), {}, {}); });
        run.context.events.database_ready.wait();
        bench_async async;
        te::item_loader loader(run.index, async, static_cast<unsigned>(state.range(1)));
        if (cold)
            evict(library);
        const platform::process_io_counts before = platform::process_io();
        state.ResumeTiming();
        stored = indexing_pass(loader, folders, at_once, idle);
        const auto scanned = std::chrono::steady_clock::now();
        run.context.begin_closing();
        run.context.events.exit.set();
        cache.join();  // the last rows written as the database closes
        state.PauseTiming();
        write_tail += std::chrono::steady_clock::now() - scanned;
        const platform::process_io_counts after = platform::process_io();
        read.read_call_bytes += after.read_call_bytes - before.read_call_bytes;
        read.disk_bytes += after.disk_bytes - before.disk_bytes;
        state.ResumeTiming();
    }
    if (stored != files)
        state.SkipWithError("not every file was stored");
    const double passes = static_cast<double>(state.iterations()) * files;
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["threads"] = state.range(1) ? static_cast<double>(state.range(1)) : platform::usable_cores();
    state.counters["read_per_file"] = static_cast<double>(read.read_call_bytes) / passes;
    state.counters["write_tail_ms"] =
        std::chrono::duration<double, std::milli>(write_tail).count() / static_cast<double>(state.iterations());
    if (cold)
        state.counters["disk_per_file"] = static_cast<double>(read.disk_bytes) / passes;
}
BENCHMARK(index_camera_library)
    ->ArgNames({"files", "threads", "cold", "at_once", "thumbnails"})
    ->Args({small_library, 1, 0, 1, 1})
    ->Args({small_library, 2, 0, 1, 1})
    ->Args({small_library, 4, 0, 1, 1})
    ->Args({small_library, 0, 0, 1, 1})
    ->Args({small_library, 0, 0, 0, 1})
    ->Args({large_library, 1, 0, 1, 1})
    ->Args({large_library, 2, 0, 1, 1})
    ->Args({large_library, 4, 0, 1, 1})
    ->Args({large_library, 0, 0, 1, 1})
    ->Args({small_library, 0, 1, 1, 1})
    ->Args({bare_library_size, 1, 0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// The floor the pass's scaling is measured against, in the same run on the
// same cores: each file's metadata read with its embedded thumbnail and the
// signature of that thumbnail (the pass's own work per file, with no walk,
// no database, no place lookup and nothing shared), the files handed out
// from one counter to `threads` threads (0: one per core the process may
// use) at the priority the pass runs at. On a machine other work keeps
// busy, the pass's speed-up over its one-thread figure is to be read beside
// this floor's.
void read_floor(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    if (files > small_library && std::getenv("TSV_BENCH_LARGE") == nullptr) {
        state.SkipWithError("set TSV_BENCH_LARGE to make and read the 20,000 files");
        return;
    }
    const std::filesystem::path library = camera_library::folder(files);
    const unsigned threads = state.range(1) ? static_cast<unsigned>(state.range(1)) : platform::usable_cores();
    const bool idle = std::getenv("TSV_BENCH_NORMAL_PRIORITY") == nullptr;
    std::atomic<int> signed_files{0};
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> readers;
        for (unsigned t = 0; t < threads; ++t)
            readers.emplace_back([&] {
                if (idle)
                    platform::set_idle_priority();
                pix::codecs reader;
                for (int n = next++; n < files; n = next++) {
                    pix::image picture;
                    prop::set properties;
                    (void)reader.scan_metadata(te::file_path(camera_library::file(library, n).string()), picture,
                                               properties);
                    if (picture.is_complete() && !reader.image_signature(picture).is_empty())
                        ++signed_files;
                }
            });
        for (std::thread& reader : readers)
            reader.join();
    }
    if (signed_files != files * static_cast<int>(state.iterations()))
        state.SkipWithError("not every file had a signature");
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["threads"] = threads;
}
BENCHMARK(read_floor)
    ->ArgNames({"files", "threads"})
    ->Args({small_library, 1})
    ->Args({small_library, 2})
    ->Args({small_library, 4})
    ->Args({small_library, 0})
    ->Args({large_library, 1})
    ->Args({large_library, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// ---- Portrait and upright photos apart: the pass's own work per file
// (the metadata read with the embedded thumbnail, kept to be shown upright,
// and its signature, as read_floor does) over the camera library's portrait
// shots (Orientation 6, every fourth file) or over its upright ones, on one
// thread and on one per core the process may use (run it under `taskset -c
// 0,1` for a 2-core figure); "cpu_ms_per_file" is the process CPU time per
// file. The goal: a portrait costs what an upright photo does. The peer is
// `exiftool -fast` reading the same files in one process, its CPU time per
// file (its start included) beside ours.
constexpr int kinds_library = 400;

std::vector<std::string> files_of_kind(bool portrait)
{
    const std::filesystem::path library = camera_library::folder(kinds_library);
    std::vector<std::string> files;
    for (int n = 0; n < kinds_library; ++n)
        if ((n % 4 == 3) == portrait)
            files.push_back(camera_library::file(library, n).string());
    return files;
}

double process_cpu_ms()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(used.ru_utime) + ms(used.ru_stime);
}

// Arguments: 1 for the portrait shots (0: the upright ones), the threads
// (0: one per core).
void read_by_orientation(benchmark::State& state)
{
    const std::vector<std::string> files = files_of_kind(state.range(0) != 0);
    const unsigned threads = state.range(1) ? static_cast<unsigned>(state.range(1)) : platform::usable_cores();
    const auto count = static_cast<int>(files.size());
    std::atomic<int> signed_files{0};
    const double before = process_cpu_ms();
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> readers;
        for (unsigned t = 0; t < threads; ++t)
            readers.emplace_back([&] {
                pix::codecs reader;
                for (int n = next++; n < count; n = next++) {
                    pix::image picture;
                    prop::set properties;
                    (void)reader.scan_metadata(te::file_path(files[static_cast<std::size_t>(n)]), picture,
                                               properties);
                    if (picture.is_complete() && !reader.image_signature(picture).is_empty())
                        ++signed_files;
                }
            });
        for (std::thread& reader : readers)
            reader.join();
    }
    if (signed_files != count * static_cast<int>(state.iterations()))
        state.SkipWithError("not every file had a signature");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["threads"] = threads;
    state.counters["cpu_ms_per_file"] =
        (process_cpu_ms() - before) / static_cast<double>(state.iterations() * static_cast<std::size_t>(count));
}
BENCHMARK(read_by_orientation)
    ->ArgNames({"portrait", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5);

// Argument: 1 for the portrait shots (0: the upright ones).
void peer_exiftool_by_orientation(benchmark::State& state)
{
    const std::vector<std::string> files = files_of_kind(state.range(0) != 0);
    const std::string list = platform::run_temp_folder() + "/exiftool-files.txt";
    {
        std::ofstream out(list);
        for (const std::string& file : files)
            out << file << '\n';
    }
    const double before = children_cpu_ms();
    time_command(state, "exiftool -fast -q -q -json -@ '" + list + "' > /dev/null");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
    state.counters["cpu_ms_per_file"] =
        (children_cpu_ms() - before) / static_cast<double>(state.iterations() * files.size());
}
BENCHMARK(peer_exiftool_by_orientation)
    ->ArgName("portrait")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void peer_exiftool_reads_library(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const std::filesystem::path library = camera_library::folder(files);
    const std::string exiftool = "exiftool -fast -q -q -json ";
    // Its start-up and one file, once, to take out of the per-file figure.
    const auto start = std::chrono::steady_clock::now();
    if (std::system((exiftool + "'" + camera_library::file(library, 0).string() + "' > /dev/null").c_str()) != 0)
        state.SkipWithError("exiftool failed");
    const double start_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    time_command(state, exiftool + "-r '" + library.string() + "' > /dev/null");
    state.SetItemsProcessed(state.iterations() * files);
    state.counters["peer_start_ms"] = start_ms;
}
BENCHMARK(peer_exiftool_reads_library)
    ->ArgName("files")
    ->Arg(small_library)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
