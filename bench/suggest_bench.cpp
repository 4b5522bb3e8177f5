// What one keystroke in the search box costs: the suggestions for each
// prefix of a few typed texts (a key and a year, a place, a misspelt word,
// a folder path) over an index of 200,000 items holding 20,000 distinct
// tags, 20,000 folders and 20,000 places, with the index's tables counted
// beforehand (they are counted on a worker, once per change of the index;
// BM_CountIndexTables times that). Peer in the same run: grep -i -F for
// the same words over the same value texts in a file (starting the
// program included).
#include "catalogue/item_index_state.h"
#include "shell/search_suggestions.h"
#include "shell/suggestion_tables.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int item_count = 200000;
constexpr int distinct = 20000;
constexpr int this_year = 2026;

// A made-up word of three syllables for `n` (27,000 different ones).
std::string made_up_word(int n)
{
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa",
                                            "do", "fe", "gu", "hi", "jo", "be", "ce", "ma", "no", "ri",
                                            "se", "ta", "um", "vi", "wa", "xo", "yu", "zo", "al", "en"};
    return std::string(syllables[n % 30]) + syllables[n / 30 % 30] + syllables[n / 900 % 30];
}

struct library {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    std::shared_ptr<const te::index_tables> counted;
    te::suggestion_tables tables;
    std::filesystem::path values_file;

    library()
    {
        static const char* const cameras[] = {"Canon EOS 5D", "NIKON D750", "X100V", "iPhone 12"};
        std::vector<te::stored_row> rows;
        std::vector<std::pair<te::folder_path, te::item_row_key>> paths;
        rows.reserve(item_count);
        paths.reserve(item_count);
        std::vector<te::folder_path> folders;
        for (int f = 0; f < distinct; ++f)
            folders.emplace_back("/home/ann/Pictures/" + std::to_string(2004 + f % 20) + "/" + made_up_word(f * 7));
        for (int i = 0; i < item_count; ++i) {
            prop::set set;
            set.set_string(prop::tag, made_up_word(i % distinct));
            set.set_string(prop::city, "Port " + made_up_word((i * 13) % distinct));
            set.set_string(prop::camera, cameras[i % 4]);
            set.set_int(prop::rating, i % 6);
            set.set_date(prop::created, te::date_t::from_civil({2004 + i % 20, 1 + i % 12, 1 + i % 28, 12}).value());
            const te::item_row_key key{str::string_pool::instance().intern("IMG_" + std::to_string(i) + ".jpg"),
                                       1000, 10 + i};
            rows.push_back({key, std::move(set), {}});
            paths.emplace_back(folders[static_cast<std::size_t>(i % distinct)], key);
        }
        index.install_loaded_rows(std::move(rows), {});
        index.replace_paths(paths);
        counted = te::make_index_tables(index, this_year);
        te::folder_weights roots;
        for (int f = 0; f < 40; ++f)
            roots[folders[static_cast<std::size_t>(f)]] = 2;
        tables = te::make_suggestion_tables(roots, counted);

        values_file = std::filesystem::temp_directory_path() / "tsv-suggest-bench-values.txt";
        std::ofstream list(values_file);
        for (const te::weighted_value& value : counted->values)
            list << value.key << ':' << value.value << '\n';
    }
};

library& the_library()
{
    static library made;
    return made;
}

// Every prefix of `text`, as typed one key at a time.
std::vector<std::string> prefixes(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t n = 1; n <= text.size(); ++n)
        out.push_back(text.substr(0, n));
    return out;
}

void type_each_key(benchmark::State& state, const std::string& text, const std::vector<std::string>* spellings,
                   const std::vector<te::folder_path>* sub_folders)
{
    const library& made = the_library();
    const std::vector<std::string> keys = prefixes(text);
    te::suggestion_extras extras;
    extras.home = "/home/ann";
    extras.spellings = spellings;
    extras.sub_folders = sub_folders;
    std::size_t lines = 0;
    for (auto _ : state)
        for (const std::string& typed : keys) {
            const te::suggestion_answer answer = te::suggest_searches(made.tables, typed, extras);
            lines += answer.lines.size();
            benchmark::DoNotOptimize(answer.lines.data());
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    // Seconds per key (printed with its unit prefix, "u" for microseconds).
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations() * keys.size());
}

void BM_TypeKeyAndYear(benchmark::State& state)
{
    type_each_key(state, "camera:canon 2019", nullptr, nullptr);
}
BENCHMARK(BM_TypeKeyAndYear)->Unit(benchmark::kMicrosecond);

void BM_TypePlace(benchmark::State& state)
{
    type_each_key(state, "port kalomi", nullptr, nullptr);
}
BENCHMARK(BM_TypePlace)->Unit(benchmark::kMicrosecond);

void BM_TypeMisspeltWord(benchmark::State& state)
{
    static const std::vector<std::string> spellings{"holiday", "holidays", "hold"};
    type_each_key(state, "holidya", &spellings, nullptr);
}
BENCHMARK(BM_TypeMisspeltWord)->Unit(benchmark::kMicrosecond);

void BM_TypeFolderPath(benchmark::State& state)
{
    static const std::vector<te::folder_path> sub_folders = [] {
        std::vector<te::folder_path> out;
        for (int f = 0; f < 1000; ++f)
            out.emplace_back("/home/ann/Pictures/2019/" + made_up_word(f * 20 + 15));
        return out;
    }();
    type_each_key(state, "/home/ann/Pictures/2019/", nullptr, &sub_folders);
}
BENCHMARK(BM_TypeFolderPath)->Unit(benchmark::kMicrosecond);

void BM_EmptyBox(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(te::suggest_searches(the_library().tables, "", {}).lines.data());
}
BENCHMARK(BM_EmptyBox)->Unit(benchmark::kMicrosecond);

// Off the user-interface thread, once per change of the index.
void BM_CountIndexTables(benchmark::State& state)
{
    const library& made = the_library();
    for (auto _ : state)
        benchmark::DoNotOptimize(te::make_index_tables(made.index, this_year).get());
}
BENCHMARK(BM_CountIndexTables)->Unit(benchmark::kMillisecond)->Iterations(3);

void peer_grep_values(benchmark::State& state)
{
    const std::string file = the_library().values_file.string();
    for (auto _ : state)
        benchmark::DoNotOptimize(test_support::run_program({"grep", "-i", "-F", "-c", "kalomi", file}));
}
BENCHMARK(peer_grep_values)->Unit(benchmark::kMicrosecond);

}  // namespace
