// Speed of the text core: case-insensitive compare, natural order, folded
// search and interning (from one and from eight threads).
#include "foundation/fold.h"
#include "foundation/natural_order.h"
#include "foundation/string_pool.h"
#include "foundation/text.h"

#include <benchmark/benchmark.h>

#include <string>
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

// Interning texts the pool already holds: the hot path of every listing.
void intern_existing(benchmark::State& state)
{
    const auto& all = names();
    auto& pool = str::string_pool::instance();
    if (state.thread_index() == 0) {
        for (const auto& name : all)
            pool.intern(name);
    }
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 512;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.intern(all[i % all.size()]).c_str());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(intern_existing)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
