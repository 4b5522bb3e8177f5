// bench/search_bench.cpp: parsing a five-term query, and matching it against
// 200,000 property sets (the cost per item is reported as a rate).
#include "catalogue/search.h"
#include "catalogue/search_matcher.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* five_terms = "#holiday >=3 paris 2014 -@video";
constexpr int item_count = 200'000;

void parse_five_terms(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(te::search_t::parse(five_terms));
}
BENCHMARK(parse_five_terms);

struct candidate {
    te::file_path path;
    prop::set properties;
};

std::vector<candidate> make_candidates()
{
    const char* const cities[] = {"Paris", "London", "Berlin", "Rome"};
    const char* const tags[] = {"holiday", "family", "work", "sea", "mountains"};
    const char* const names[] = {"a.jpg", "b.mp4", "c.png", "d.mp3"};
    std::vector<candidate> items(item_count);
    for (int i = 0; i < item_count; ++i) {
        candidate& c = items[std::size_t(i)];
        c.path = te::file_path(te::folder_path("/photos"), names[i % 4]);
        c.properties.set_int(prop::rating, i % 6);
        c.properties.set_string(prop::city, cities[i % 4]);
        c.properties.set_string(prop::tag, tags[i % 5]);
        c.properties.set_string(prop::tag, tags[(i / 5) % 5]);
        c.properties.set_string(prop::title, "Picture " + std::to_string(i % 1000));
        c.properties.set_date(prop::created, te::date_t(te::date_t::ticks_per_day * (150'000 + i % 5000)));
        c.properties.set_real(prop::f_number, 2.8f);
    }
    return items;
}

void match_five_terms(benchmark::State& state)
{
    static const std::vector<candidate> items = make_candidates();
    const te::search_t query = te::search_t::parse(five_terms);
    const te::search_matcher matcher(query);
    const te::image_signature none;
    for (auto _ : state) {
        int matched = 0;
        for (const candidate& c : items)
            matched += matcher.match(c.path, c.properties, none, nullptr) != te::match_none;
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * item_count);
    state.counters["ns_per_item"] = benchmark::Counter(
        double(state.iterations()) * item_count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(match_five_terms)->Unit(benchmark::kMillisecond);

}  // namespace
