// Speed of the text core: case-insensitive compare, natural order, folded
// search, and interning: new texts into pools of 100,000 to 1.6 million
// (the cost per text must stay flat), and look-ups of known texts from one
// and eight threads; std::unordered_set<std::string> does the same work
// beside it for comparison.
#include "foundation/fold.h"
#include "foundation/natural_order.h"
#include "foundation/string_pool.h"
#include "foundation/text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Folder paths and file names shaped like a photo library.
std::vector<std::string> make_names(std::size_t count)
{
    static const char* const stems[] = {"IMG_", "DSC", "Holiday ", "Caf\xC3\xA9 ", "The Beatles - ", "scan"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("/home/ann/Pictures/" + std::to_string(2000 + i % 25) + "/" +
                        stems[i % std::size(stems)] + std::to_string(i * 7919 % 100000) + ".JPG");
    return names;
}

const std::vector<std::string>& names()
{
    static const std::vector<std::string> all = make_names(4096);
    return all;
}

void icmp(benchmark::State& state)
{
    const auto& all = names();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(str::icmp(all[i].c_str(), all[(i + 1) % all.size()].c_str()));
        i = (i + 1) % all.size();
    }
}
BENCHMARK(icmp);

void natural_compare(benchmark::State& state)
{
    const auto& all = names();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(str::natural_compare(all[i].c_str(), all[(i + 1) % all.size()].c_str()));
        i = (i + 1) % all.size();
    }
}
BENCHMARK(natural_compare);

void find_folded(benchmark::State& state)
{
    const auto& all = names();
    const str::text_range word("cafe 4");
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(str::find_folded(all[i], word));
        i = (i + 1) % all.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(find_folded);

// ---- interning -------------------------------------------------------------

// `count` distinct path-like texts ("/home/ann/Pictures/2014/07 Lisbon trip
// 131/IMG_48213.JPG"), in random order, stored one after another.
struct text_batch {
    std::string bytes;
    std::vector<std::size_t> ends;  // end offset of each text in `bytes`

    str::text_range at(std::size_t i) const
    {
        const char* base = bytes.data();
        return {base + (i == 0 ? 0 : ends[i - 1]), base + ends[i]};
    }
};

text_batch make_paths(std::size_t count)
{
    static const char* const events[] = {"Lisbon trip", "Birthday", "Garden", "Snow day", "Caf\xC3\xA9 night"};
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(count));
    text_batch batch;
    for (const std::size_t n : order) {
        batch.bytes += "/home/ann/Pictures/" + std::to_string(2000 + n % 25) + "/" + std::to_string(1 + n / 25 % 12)
            + " " + events[n / 300 % std::size(events)] + " " + std::to_string(n / 1500) + "/IMG_"
            + std::to_string(n) + ".JPG";
        batch.ends.push_back(batch.bytes.size());
    }
    return batch;
}

// The batch of `count` texts, made once; called from one thread only.
const text_batch& paths(std::size_t count)
{
    static std::map<std::size_t, text_batch> made;
    auto at = made.find(count);
    if (at == made.end())
        at = made.emplace(count, make_paths(count)).first;
    return at->second;
}

void report_per_text(benchmark::State& state, std::size_t count)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["ns_per_text"] = benchmark::Counter(double(state.iterations()) * double(count),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Interning `range(0)` new texts into an empty pool: the cost per text must
// not grow with the number of texts the pool holds.
void intern_new(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const text_batch& batch = paths(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto pool = std::make_unique<str::string_pool>();
        state.ResumeTiming();
        for (std::size_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(pool->intern(batch.at(i)).c_str());
        state.PauseTiming();
        pool.reset();
        state.ResumeTiming();
    }
    report_per_text(state, count);
}
BENCHMARK(intern_new)->Arg(100'000)->Arg(400'000)->Arg(1'600'000)->Unit(benchmark::kMillisecond);

// The same texts into a std::unordered_set<std::string>, for comparison.
void std_set_insert(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const text_batch& batch = paths(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto set = std::make_unique<std::unordered_set<std::string>>();
        state.ResumeTiming();
        for (std::size_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(set->insert(batch.at(i).str()).first->c_str());  // one string per text, as a set of strings must
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    report_per_text(state, count);
}
BENCHMARK(std_set_insert)->Arg(100'000)->Arg(400'000)->Arg(1'600'000)->Unit(benchmark::kMillisecond);

// Look-ups of texts a pool of 400,000 already holds, from one and eight
// threads at once: the hot path of every folder listing.
constexpr std::size_t lookup_count = 400'000;

const text_batch& lookup_batch()
{
    static const text_batch batch = make_paths(lookup_count);  // thread-safe first use
    return batch;
}

str::string_pool& filled_pool()
{
    static str::string_pool* const pool = [] {
        auto* p = new str::string_pool;
        const text_batch& batch = lookup_batch();
        for (std::size_t i = 0; i < lookup_count; ++i)
            p->intern(batch.at(i));
        return p;
    }();
    return *pool;
}

void intern_existing(benchmark::State& state)
{
    str::string_pool& pool = filled_pool();
    const text_batch& batch = lookup_batch();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7919;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.intern(batch.at(i % lookup_count)).c_str());
        i += 13;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(intern_existing)->Threads(1)->Threads(8)->UseRealTime();

// The same look-ups in a std::unordered_set<std::string> behind a
// read-write lock, as a shared table of texts is commonly kept.
struct view_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using std_text_set = std::unordered_set<std::string, view_hash, std::equal_to<>>;

void std_set_lookup(benchmark::State& state)
{
    static const std_text_set* const set = [] {
        auto* s = new std_text_set;
        const text_batch& batch = lookup_batch();
        for (std::size_t i = 0; i < lookup_count; ++i)
            s->insert(batch.at(i).str());
        return s;
    }();
    static std::shared_mutex lock;
    const text_batch& batch = lookup_batch();
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7919;
    for (auto _ : state) {
        std::shared_lock reading(lock);
        benchmark::DoNotOptimize(set->find(batch.at(i % lookup_count).view()));
        i += 13;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(std_set_lookup)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
