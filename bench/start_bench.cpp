// bench/start_bench.cpp: exec to the first grid of 2,000 photos, warm. The
// program built beside this benchmark starts on a folder of 2,000 distinct
// camera-like JPEGs (each with a 512 x 384 EXIF thumbnail of its own
// picture) that an earlier start indexed, under a scratch home; beside it,
// the peer nsxiv (Debian package nsxiv) starts in its thumbnail mode on the
// same folder, its thumbnails made by an earlier start too.
//
// Both are measured the same way, from outside, as a user sees them: the
// time from just before the exec until the screen shows at least half of
// the coloured pixels it shows once the grid has settled (the thumbnails
// are coloured scenes; window frames, text and empty cells are grey). The
// screen is sampled in nine rows of pixels every 2 ms. A first start per
// program makes its index or thumbnails; a second one, left to settle,
// gives the settled count. Each iteration then starts the program, waits
// for its grid, reads its CPU time and the shared libraries it maps
// (counters "cpu_ms", "libraries"), ends it with SIGTERM and waits until
// its window is gone.
//
// Both run in a session with a D-Bus session bus (the environment's, or
// one the benchmark starts), as on a desktop.
//
// Then a first start on the same folder, outside the indexed locations,
// with empty caches: the program (its settings kept from a start that left
// the welcome page) and nsxiv's thumbnail mode (its thumbnail cache
// emptied), each from the exec until its CPU use has stayed under 5 % of a
// core for 1.5 s (the program's logo keeps moving while it is seen), so
// every file read and every thumbnail it makes made: "cpu_ms" is its CPU
// time then, the time until that quiet stretch began. Run it under `taskset
// -c 0,1` for a 2-core figure.
//
// TSV_START_PROGRAM, when set, names another build of the program to time.
// Needs a display without other windows on it (DISPLAY; under Xvfb the
// program draws with Mesa's llvmpipe): the benchmarks skip without one.
#include "camera_library.h"
#include "desktop_session.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using desktop_session::cpu_ms_of;
using desktop_session::screen_rows;
using bench_clock = std::chrono::steady_clock;

constexpr int photo_count = 2000;
constexpr int picture_width = 1024;
constexpr int picture_height = 768;

// The flat folder of photo_count files IMG_0001.JPG ... in the temporary
// folder, made once: each file is a JPEG with the EXIF block (and its own
// thumbnail) of camera_library, then a 1024 x 768 picture (one of four
// scenes).
fs::path start_library()
{
    const fs::path root = fs::temp_directory_path() / "tessavorin-start-library-2000";
    if (fs::exists(root / ".complete"))
        return root;
    namespace detail = camera_library::detail;
    fs::create_directories(root);
    std::vector<std::vector<std::uint8_t>> scenes(4);
    for (int s = 0; s < 4; ++s)
        scenes[s] = detail::after_jfif(detail::encode(
            detail::draw_scene(static_cast<std::uint32_t>(1000 + s), picture_width, picture_height, 2), picture_width,
            picture_height, 90));
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            for (int n = w; n < photo_count; n += 4) {
                const std::vector<std::uint8_t> thumbnail = detail::encode(
                    detail::draw_scene(static_cast<std::uint32_t>(n), camera_library::thumbnail_width,
                                       camera_library::thumbnail_height, 8),
                    camera_library::thumbnail_width, camera_library::thumbnail_height, 90);
                const std::vector<std::uint8_t> exif = detail::exif_segment(n, thumbnail);
                const std::vector<std::uint8_t>& scene = scenes[static_cast<std::size_t>(n) % scenes.size()];
                char name[32];
                std::snprintf(name, sizeof name, "IMG_%04d.JPG", n + 1);
                std::ofstream out(root / name, std::ios::binary);
                const std::uint8_t start[2] = {0xFF, 0xD8};
                out.write(reinterpret_cast<const char*>(start), 2);
                out.write(reinterpret_cast<const char*>(exif.data()), static_cast<std::streamsize>(exif.size()));
                out.write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
                if (!out)
                    std::abort();
            }
        });
    for (std::thread& t : workers)
        t.join();
    std::ofstream(root / ".complete").put('\n');
    return root;
}

struct started_program {
    pid_t pid = -1;
    double exec_to_grid_ms = -1;  // negative: no grid within the time allowed
    double cpu_ms = 0;
    int libraries = 0;
};

double ms_between(bench_clock::time_point from, bench_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// How many distinct shared libraries `pid` maps.
int libraries_of(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            files.insert(line.substr(path));
    }
    return static_cast<int>(files.size());
}

// Starts `argv` in `env` and waits (at most `limit_ms`) until the screen
// shows `wanted` coloured pixels.
started_program start_until(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const screen_rows& screen, long wanted, double limit_ms)
{
    started_program run;
    const bench_clock::time_point start = bench_clock::now();
    run.pid = desktop_session::spawn_program(argv, env);
    if (run.pid <= 0)
        return run;
    while (ms_between(start, bench_clock::now()) < limit_ms) {
        if (screen.coloured() >= wanted) {
            run.exec_to_grid_ms = ms_between(start, bench_clock::now());
            run.cpu_ms = cpu_ms_of(run.pid);
            run.libraries = libraries_of(run.pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return run;
}

// Ends `run` as a desktop's logout would and waits until its window left
// the screen.
void end_program(const started_program& run, const screen_rows& screen)
{
    if (run.pid <= 0)
        return;
    desktop_session::end_program(run.pid);
    for (int waited = 0; waited < 2000 && screen.coloured() > 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The coloured pixels of `argv`'s screen once settled: some, and no change
// for a second, at least `least_ms` and at most `limit_ms` after the start.
long settled_count(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const screen_rows& screen, double least_ms, double limit_ms)
{
    started_program run = start_until(argv, env, screen, 1L << 40, 0);
    const bench_clock::time_point start = bench_clock::now();
    long last = -1;
    bench_clock::time_point last_change = start;
    while (ms_between(start, bench_clock::now()) < limit_ms) {
        const long now = screen.coloured();
        if (now != last) {
            last = now;
            last_change = bench_clock::now();
        } else if (now > 0 && ms_between(last_change, bench_clock::now()) > 1000 &&
                   ms_between(start, bench_clock::now()) > least_ms) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end_program(run, screen);
    return last;
}

// Whether `argv` can be started and watched: skips the benchmark with the
// reason when there is no display or no such program.
bool can_start(benchmark::State& state, const screen_rows& screen, const std::vector<std::string>& argv)
{
    if (!screen.open()) {
        state.SkipWithError("no display (set DISPLAY, e.g. to an Xvfb server)");
        return false;
    }
    if (::access(argv[0].c_str(), X_OK) != 0) {
        state.SkipWithError((argv[0] + " is missing (the peer: Debian package nsxiv)").c_str());
        return false;
    }
    return true;
}

// The benchmark of one program: a first start that fills its caches, a
// second that gives the settled screen, then the timed starts.
void time_start(benchmark::State& state, const std::vector<std::string>& argv, const std::string& home)
{
    const screen_rows screen;
    if (!can_start(state, screen, argv))
        return;
    const std::vector<std::string> env =
        desktop_session::scratch_home_environment(fs::temp_directory_path() / ("tessavorin-start-home-" + home));
    (void)settled_count(argv, env, screen, 10'000, 30'000);  // indexes, makes thumbnails
    const long settled = settled_count(argv, env, screen, 0, 10'000);
    if (settled <= 0) {
        state.SkipWithError("the program showed no coloured grid");
        return;
    }
    double cpu_ms = 0;
    int libraries = 0;
    for (auto _ : state) {
        const started_program run = start_until(argv, env, screen, settled / 2, 20'000);
        end_program(run, screen);
        if (run.exec_to_grid_ms < 0) {
            state.SkipWithError("no grid within 20 s");
            return;
        }
        state.SetIterationTime(run.exec_to_grid_ms / 1000.0);
        cpu_ms += run.cpu_ms;
        libraries = run.libraries;
    }
    state.counters["cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
    state.counters["libraries"] = libraries;
    state.counters["settled_pixels"] = static_cast<double>(settled);
}

// The program built beside the benchmark, or the one TSV_START_PROGRAM names
// (another build, to compare).
std::string program_path()
{
    const char* other = std::getenv("TSV_START_PROGRAM");
    return other && *other ? other : std::string(TSV_BINARY_DIR) + "/tessavorin";
}

void BM_ExecToFirstGrid(benchmark::State& state)
{
    const fs::path folder = start_library();
    time_start(state, {program_path(), folder.string()}, "program");
}
BENCHMARK(BM_ExecToFirstGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The peer: nsxiv's thumbnail mode on the same files.
void BM_ExecToFirstGrid_Peer_nsxiv(benchmark::State& state)
{
    const fs::path folder = start_library();
    time_start(state, {"/usr/bin/nsxiv", "-t", "-r", folder.string()}, "nsxiv");
}
BENCHMARK(BM_ExecToFirstGrid_Peer_nsxiv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- First starts, caches empty.

struct idle_run {
    double wall_ms = -1;  // exec to the start of the quiet stretch; negative: not idle within the limit
    double cpu_ms = 0;
};

// The CPU share of one core under which a program counts as idle: the
// program's logo keeps its plasma moving while it is seen (about 24 small
// frames a second), so an idle window is never quite still.
constexpr double idle_share = 0.05;

// Starts `argv` in `env`, waits until its CPU time grows by at most
// idle_share of the wall time for `still_ms` (at most `limit_ms` from the
// start), then ends it.
idle_run run_until_idle(const std::vector<std::string>& argv, const std::vector<std::string>& env, double still_ms,
                        double limit_ms)
{
    idle_run run;
    const bench_clock::time_point start = bench_clock::now();
    const pid_t pid = desktop_session::spawn_program(argv, env);
    if (pid <= 0)
        return run;
    struct sample {
        double wall_ms;
        double cpu_ms;
    };
    std::vector<sample> samples;
    while (ms_between(start, bench_clock::now()) < limit_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const sample now{ms_between(start, bench_clock::now()), cpu_ms_of(pid)};
        samples.push_back(now);
        // The latest sample at least still_ms back.
        const sample* from = nullptr;
        for (auto it = samples.rbegin(); it != samples.rend() && !from; ++it)
            if (now.wall_ms - it->wall_ms >= still_ms)
                from = &*it;
        if (from && from->cpu_ms > 0 && now.cpu_ms - from->cpu_ms <= idle_share * (now.wall_ms - from->wall_ms)) {
            run.wall_ms = from->wall_ms;
            run.cpu_ms = from->cpu_ms;
            break;
        }
    }
    desktop_session::end_program(pid);
    return run;
}

// Times first starts of `argv` in the scratch home `home`, removing
// `caches` (under the home) before each.
void time_first_start(benchmark::State& state, const std::vector<std::string>& argv, const fs::path& home,
                      const std::vector<std::string>& caches)
{
    const screen_rows screen;
    if (!can_start(state, screen, argv))
        return;
    const std::vector<std::string> env = desktop_session::scratch_home_environment(home);
    double cpu_ms = 0;
    for (auto _ : state) {
        for (const std::string& cache : caches)
            fs::remove_all(home / cache);
        const idle_run run = run_until_idle(argv, env, 1500, 120'000);
        if (run.wall_ms < 0) {
            state.SkipWithError("not idle within 120 s");
            return;
        }
        state.SetIterationTime(run.wall_ms / 1000.0);
        cpu_ms += run.cpu_ms;
    }
    state.counters["cpu_ms"] = cpu_ms / static_cast<double>(state.iterations());
}

// The program's first start shows the welcome page once a home; Enter
// (by xdotool) leaves it, and the settings keep that.
void leave_welcome_page(const std::string& program, const fs::path& home)
{
    const fs::path marker = home / ".welcomed";
    if (fs::exists(marker))
        return;
    const std::vector<std::string> env = desktop_session::scratch_home_environment(home);
    const pid_t pid = desktop_session::spawn_program({program}, env);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    if (std::system("xdotool key Return") != 0)
        std::fprintf(stderr, "start_bench: xdotool could not press Enter: the welcome page may stay\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    desktop_session::end_program(pid);
    std::ofstream(marker).put('\n');
}

void BM_FirstStartUntilIdle(benchmark::State& state)
{
    const fs::path folder = start_library();
    const std::string program = program_path();
    const fs::path home = fs::temp_directory_path() / "tessavorin-first-start-home";
    leave_welcome_page(program, home);
    time_first_start(state, {program, folder.string()}, home,
                     {".local/share/Tessavorin/tessavorin_metadata_cache.db",
                      ".local/share/Tessavorin/tessavorin_metadata_cache.db-wal",
                      ".local/share/Tessavorin/tessavorin_metadata_cache.db-shm", ".cache/Tessavorin"});
}
BENCHMARK(BM_FirstStartUntilIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstStartUntilIdle_Peer_nsxiv(benchmark::State& state)
{
    const fs::path folder = start_library();
    time_first_start(state, {"/usr/bin/nsxiv", "-t", "-r", folder.string()},
                     fs::temp_directory_path() / "tessavorin-first-start-home-nsxiv", {".cache/nsxiv"});
}
BENCHMARK(BM_FirstStartUntilIdle_Peer_nsxiv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
