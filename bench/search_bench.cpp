// bench/search_bench.cpp: parsing a five-term query, and matching queries of
// five shapes (plain AND, OR in a group, negation, a date range, a free-text
// word), each at about 0.2 %, 10 % and 50 % of matches, against a library of
// 200,000 items (bench/search_library.h). The cost per item is the
// "ns_per_item" counter; "matched" is the share of items that matched.
#include "bench/search_library.h"
#include "catalogue/match_memo.h"
#include "catalogue/search.h"
#include "catalogue/search_matcher.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* five_terms = "#holiday >=3 paris 2014 -@video";
constexpr std::size_t item_count = 200'000;
// How many items ahead the match loop starts loading an item's entries.
constexpr std::size_t entries_ahead = 8;

void parse_five_terms(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(te::search_t::parse(five_terms));
}
BENCHMARK(parse_five_terms);

const std::vector<search_library::item>& library()
{
    static const std::vector<search_library::item> items = search_library::make_library(item_count);
    return items;
}

void match_query(benchmark::State& state, const search_library::query_case& c)
{
    const auto& items = library();
    const te::search_t query = te::search_t::parse(c.text);
    const te::search_matcher matcher(query);
    const te::image_signature none;
    int matched = 0;
    for (auto _ : state) {
        te::match_memo memo;  // one per run, as a query's walk keeps one
        matched = 0;
        // As a walk over an array of items does, each item's entries are
        // loaded ahead.
        const std::size_t n = items.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + entries_ahead < n)
                items[i + entries_ahead].properties.prefetch();
            const auto& item = items[i];
            matched += matcher.match(item.path, item.kind, item.properties, none, nullptr, &memo) != te::match_none;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(item_count));
    state.counters["ns_per_item"] = benchmark::Counter(
        double(state.iterations()) * item_count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["matched"] = double(matched) / item_count;
}

// The peer: a plain linear scan written for one question, with no query
// language around it. Counts the items whose Created lies in 2014-2023 (the
// date shape) and whose texts hold "sunny" in any case (the word shape): the
// least work any matcher must do per item over the same sets.
void peer_linear_scan(benchmark::State& state, bool word)
{
    const auto& items = library();
    const std::int32_t from = search_library::day_of(3653).to_seconds_since_2000();
    int matched = 0;
    const auto holds_sunny = [](const char* text) {
        for (const char* p = text; *p != 0; ++p)
            if ((p[0] | 0x20) == 's' && (p[1] | 0x20) == 'u' && (p[2] | 0x20) == 'n' && (p[3] | 0x20) == 'n'
                && (p[4] | 0x20) == 'y')
                return true;
        return false;
    };
    for (auto _ : state) {
        matched = 0;
        for (const auto& item : items)
            for (const prop::key_val& e : item.properties) {
                if (word ? e.key->type == prop::value_type::text && holds_sunny(e.value.text)
                         : e.key == prop::created && e.value.i >= from) {
                    ++matched;
                    break;
                }
            }
        benchmark::DoNotOptimize(matched);
    }
    state.counters["ns_per_item"] = benchmark::Counter(
        double(state.iterations()) * item_count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["matched"] = double(matched) / item_count;
}
BENCHMARK_CAPTURE(peer_linear_scan, dates_50pct, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peer_linear_scan, word_50pct, true)->Unit(benchmark::kMillisecond);

// One benchmark per query of the library, named after its shape and share.
const bool registered = [] {
    for (const auto& c : search_library::queries())
        benchmark::RegisterBenchmark(("match/" + std::string(c.name)).c_str(), match_query, c)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
