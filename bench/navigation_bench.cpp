// What a rebuild of the navigation panel costs: the sections of each kind
// (folders, dates, countries, artists, tags) built over an index of 200,000
// items holding 20,000 distinct tags, 5,000 album artists and 200
// countries, with the index's value counters read as the panel reads them
// (item_index_state::value_counts_of, once per value section). The panel is
// rebuilt whenever the index changes; the counts beside the entries come
// later from a worker and are not part of the rebuild (BM_ReadTagCounts
// times the index read alone). Peer in the same
// run: sort -f -V over the same 20,000 tag texts in a file (starting the
// program included), the natural sort the tag section does.
#include "catalogue/item_index_state.h"
#include "views/navigation_sections.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int item_count = 200000;
constexpr int tag_count = 20000;
constexpr int artist_count = 5000;
constexpr int country_count = 200;

// A made-up word of three syllables for `n` (27,000 different ones).
std::string navigation_word(int n)
{
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa",
                                            "do", "fe", "gu", "hi", "jo", "be", "ce", "ma", "no", "ri",
                                            "se", "ta", "um", "vi", "wa", "xo", "yu", "zo", "al", "en"};
    return std::string(syllables[n % 30]) + syllables[n / 30 % 30] + syllables[n / 900 % 30];
}

struct navigation_library {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::navigation_inputs inputs;
    std::filesystem::path tags_file;

    navigation_library()
    {
        std::vector<te::stored_row> rows;
        std::vector<std::pair<te::folder_path, te::item_row_key>> paths;
        rows.reserve(item_count);
        paths.reserve(item_count);
        std::vector<te::folder_path> folders;
        for (int f = 0; f < 2000; ++f)
            folders.emplace_back("/home/ann/Pictures/" + std::to_string(1990 + f % 36) + "/" + navigation_word(f * 7));
        for (int i = 0; i < item_count; ++i) {
            prop::set set;
            // Numbered tags ("kalo 2" .. "kalo 10") exercise the natural order.
            const int t = i % tag_count;
            set.set_string(prop::tag, navigation_word(t % 2000) + " " + std::to_string(t / 2000 + 1));
            set.set_string(prop::country, (i % 7 == 0 ? "The " : "") + navigation_word(i % country_count + 9000));
            if (i % 5 == 0)
                set.set_string(prop::album_artist, navigation_word(i / 5 % artist_count + 3000));
            set.set_int(prop::rating, i % 6);
            set.set_date(prop::created, te::date_t::from_civil({1990 + i % 36, 1 + i % 12, 1 + i % 28, 12}).value());
            const te::item_row_key key{str::string_pool::instance().intern("IMG_" + std::to_string(i) + ".jpg"),
                                       1000, 10 + i};
            rows.push_back({key, std::move(set), {}});
            paths.emplace_back(folders[static_cast<std::size_t>(i % folders.size())], key);
        }
        index.install_loaded_rows(std::move(rows), {});
        index.replace_paths(paths);

        for (int f = 0; f < 12; ++f)
            inputs.index_folders.push_back(folders[static_cast<std::size_t>(f)]);
        inputs.drives = {{"/", "", 30ull << 30}, {"/media/ann/CARD", "CARD", 12ull << 30}};
        inputs.favourite_titles[0] = "Last 7 days";
        inputs.favourite_paths[0] = "@7days";
        inputs.favourite_tags = "holiday family \"new york\" sea";
        inputs.year = 2026;
        inputs.month = 3;
        inputs.value_counts = [this](const char* key_name) { return index.value_counts_of(key_name); };

        tags_file = std::filesystem::temp_directory_path() / "tsv-navigation-bench-tags.txt";
        std::ofstream list(tags_file);
        for (const auto& [tag, count] : index.value_counts_of(prop::tag->name))
            list << tag << '\n';
    }
};

navigation_library& the_navigation_library()
{
    static navigation_library made;
    return made;
}

void build_sections(benchmark::State& state, te::navigation_kind kind)
{
    const navigation_library& made = the_navigation_library();
    std::size_t entries = 0;
    for (auto _ : state) {
        const std::vector<te::navigation_section> sections = te::build_navigation_sections(kind, made.inputs);
        entries = 0;
        for (const te::navigation_section& section : sections)
            entries += section.entries.size();
        benchmark::DoNotOptimize(sections.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_BuildFolders(benchmark::State& state)
{
    build_sections(state, te::navigation_kind::folders);
}
BENCHMARK(BM_BuildFolders)->Unit(benchmark::kMillisecond);

void BM_BuildDates(benchmark::State& state)
{
    build_sections(state, te::navigation_kind::dates);
}
BENCHMARK(BM_BuildDates)->Unit(benchmark::kMillisecond);

void BM_BuildCountries(benchmark::State& state)
{
    build_sections(state, te::navigation_kind::locations);
}
BENCHMARK(BM_BuildCountries)->Unit(benchmark::kMillisecond);

void BM_BuildArtists(benchmark::State& state)
{
    build_sections(state, te::navigation_kind::artists);
}
BENCHMARK(BM_BuildArtists)->Unit(benchmark::kMillisecond);

void BM_BuildTags(benchmark::State& state)
{
    build_sections(state, te::navigation_kind::tags);
}
BENCHMARK(BM_BuildTags)->Unit(benchmark::kMillisecond);

// The part of BM_BuildTags that reads the index: the tag values and
// their counts.
void BM_ReadTagCounts(benchmark::State& state)
{
    const navigation_library& made = the_navigation_library();
    for (auto _ : state)
        benchmark::DoNotOptimize(made.inputs.value_counts(prop::tag->name).size());
}
BENCHMARK(BM_ReadTagCounts)->Unit(benchmark::kMillisecond);

void peer_sort_tags(benchmark::State& state)
{
    const std::string file = the_navigation_library().tags_file.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(test_support::run_program({"sort", "-f", "-V", "-o", "/dev/null", file}));
}
BENCHMARK(peer_sort_tags)->Unit(benchmark::kMillisecond);

}  // namespace
