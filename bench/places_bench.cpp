// bench/places_bench.cpp: the offline place lookup over the real place
// tables (made by the build beside this program's build folder): loading
// them, nearest-place and id lookups, and place searches. Peers in the same
// run: reading the places file once and counting its lines (the floor of
// any loader), and a linear scan of all points in memory for the nearest
// place (what the kd-tree saves).
#include "catalogue/location_cache.h"
#include "catalogue/place_line.h"
#include "foundation/file_path.h"
#include "platform/file_handle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

#ifndef TSV_PLACE_TABLES_DIR
#define TSV_PLACE_TABLES_DIR ""
#endif

te::folder_path tables_folder()
{
    return te::folder_path::from_text(TSV_PLACE_TABLES_DIR);
}

std::string places_path()
{
    return te::file_path(tables_folder(), "locations.txt").str();
}

// Opens the places file and lets the handle go at once. Each benchmark here calls this first and
// returns on false, before it touches sample() or queries(): with no file the sample would be
// empty, and a random index taken modulo its size would divide by zero.
bool have_tables(benchmark::State& state)
{
    if (platform::file_handle::open_read(places_path(), false))
        return true;
    state.SkipWithError("no place tables: build with TSV_PLACE_DATA=ON");
    return false;
}

// One loaded cache for every lookup benchmark.
te::location_cache& loaded_cache()
{
    // Built on the first call and shared from then on. The lookup benchmarks call this before
    // their timing loops, so loading does not count towards a lookup.
    static te::location_cache cache(tables_folder());
    cache.ensure_loaded();
    return cache;
}

// The points and ids of the places file, read once, as the cache indexes them.
struct table_sample {
    // Parallel to ids: entry k of both comes from the same line, so the two must be filled
    // together.
    std::vector<te::kd_tree::point> points;
    std::vector<std::uint32_t> ids;
};

const table_sample& sample()
{
    static const table_sample table = [] {
        table_sample out;
        std::string text;
        platform::result<platform::file_handle> file = platform::file_handle::open_read(places_path(), true);
        std::vector<char> chunk(1 << 16);
        // The dummy 0 only gives the result a starting value; the condition does the reading. A
        // failed open, a failed read or zero bytes at the end of the file ends the loop, keeping
        // what was read so far.
        for (platform::result<std::size_t> got = 0; file && (got = file->read(chunk.data(), chunk.size())) && *got > 0;)
            text.append(chunk.data(), *got);
        std::size_t start = 0;
        // Only text closed by a newline counts as a line. The step runs after a skipped line too,
        // so start stays the byte offset of a line: "ab\ncd\n" gives starts 0 and 3.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const auto line = te::parse_place_line(te::split_place_fields({text.data() + start, text.data() + end}));
            if (!line)
                continue;
            // The text holds the file from its first byte, so start is also the line's offset in
            // the file, which the linear scan later hands to read_place.
            out.points.push_back({float(line->latitude), float(line->longitude), std::uint32_t(start)});
            out.ids.push_back(line->id);
        }
        return out;
    }();
    return table;
}

// Query points near real places (a photo is usually taken near one).
std::vector<std::pair<float, float>> queries()
{
    const auto& points = sample().points;
    // The fixed seed gives find_closest and its linear-scan peer the same 4096 probes, so their
    // times compare like with like.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> nudge(-0.2f, 0.2f);
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < 4096; ++i) {
        const auto& p = points[random() % points.size()];
        // Moves each coordinate by up to 0.2 degrees, about 22 km of latitude, so that a probe
        // rarely falls exactly on a stored point.
        out.emplace_back(p.latitude + nudge(random), p.longitude + nudge(random));
    }
    return out;
}

void load_tables(benchmark::State& state)
{
    if (!have_tables(state))
        return;
    for (auto _ : state) {
        // A new cache in each iteration, so that ensure_loaded has the tables to load again;
        // destroying it is timed as well.
        te::location_cache cache(tables_folder());
        cache.ensure_loaded();
        benchmark::DoNotOptimize(cache.load_counts().places);
    }
}
BENCHMARK(load_tables)->Unit(benchmark::kMillisecond);

void peer_read_places_file(benchmark::State& state)
{
    if (!have_tables(state))
        return;
    std::vector<char> chunk(1 << 16);
    for (auto _ : state) {
        platform::result<platform::file_handle> file = platform::file_handle::open_read(places_path(), true);
        std::int64_t lines = 0;
        // Chunks are counted and dropped, never joined. A newline is a single byte, so a chunk
        // boundary cannot split one.
        for (platform::result<std::size_t> got = 0; file && (got = file->read(chunk.data(), chunk.size())) && *got > 0;)
            lines += std::count(chunk.data(), chunk.data() + *got, '\n');
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(peer_read_places_file)->Unit(benchmark::kMillisecond);

void find_closest(benchmark::State& state)
{
    if (!have_tables(state))
        return;
    te::location_cache& cache = loaded_cache();
    const auto points = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        // Wraps round the probes: iteration 4096 uses entry 0 again.
        const auto& [latitude, longitude] = points[i++ % points.size()];
        benchmark::DoNotOptimize(cache.find_closest(latitude, longitude));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(find_closest);

void peer_linear_scan_closest(benchmark::State& state)
{
    if (!have_tables(state))
        return;
    te::location_cache& cache = loaded_cache();
    const auto& points = sample().points;
    const auto probes = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [latitude, longitude] = probes[i++ % probes.size()];
        // Starting at infinity lets the first point win; the strict comparison below then keeps
        // the earlier of two equally near points.
        float best = std::numeric_limits<float>::infinity();
        std::uint32_t offset = 0;
        for (const auto& p : points) {
            const float d_lat = p.latitude - latitude;
            const float d_lon = p.longitude - longitude;
            // The square root is left out because it does not change which point is nearest: 4
            // against 9 ranks as 2 against 3.
            const float squared = d_lat * d_lat + d_lon * d_lon;
            if (squared < best) {
                best = squared;
                offset = p.offset;
            }
        }
        // The scan yields only an offset, so the place is read inside the timing to end with a
        // place rather than a position.
        benchmark::DoNotOptimize(cache.read_place(offset));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(peer_linear_scan_closest);

void find_id(benchmark::State& state)
{
    if (!have_tables(state))
        return;
    te::location_cache& cache = loaded_cache();
    const auto& ids = sample().ids;
    std::mt19937 random(7);
    // Ids are drawn from the file itself, so lookups ask for ids that it lists. The random draw is
    // part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.find_id(ids[random() % ids.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(find_id);

void auto_complete(benchmark::State& state, const char* typed, const char* country)
{
    if (!have_tables(state))
        return;
    te::location_cache& cache = loaded_cache();
    te::home_location here;
    here.country = country;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.auto_complete(typed, 10, here));
}
// The captured arguments are the typed text and the home country, and the second name tells the
// cases apart in the report.
BENCHMARK_CAPTURE(auto_complete, three_letters, "par", "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(auto_complete, two_words, "springfield ill", "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(auto_complete, one_letter_in_country, "s", "US")->Unit(benchmark::kMicrosecond);

}  // namespace
