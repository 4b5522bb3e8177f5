// What the tag dialog costs between the key T and the dialog: the word lists
// it offers (favourites, the 32 most used tags of the index with the recent
// tags ranked first, the selection's own tags) over an index of 200,000
// items holding 20,000 distinct tags, one to three per item, with a full
// list of 65 recent tags and three selected photos. Goal: under 50 ms.
// Peer in the same run: `sort | uniq -c | sort -rn | head -32` over the
// same tag texts, one a line, in a file (starting the programs included).
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_set.h"
#include "commands/tag_command.h"
#include "metadata/property_key.h"
#include "shell/recent_state.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int item_count = 200000;
constexpr int distinct = 20000;

// A made-up tag of three syllables for `n` (27,000 different ones).
std::string made_up_tag(int n)
{
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa",
                                            "do", "fe", "gu", "hi", "jo", "be", "ce", "ma", "no", "ri",
                                            "se", "ta", "um", "vi", "wa", "xo", "yu", "zo", "al", "en"};
    return std::string(syllables[n % 30]) + syllables[n / 30 % 30] + syllables[n / 900 % 30];
}

struct library {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::recent_state<std::string> recent;
    te::item_set selected;
    std::filesystem::path tags_file;

    library()
    {
        std::vector<te::stored_row> rows;
        rows.reserve(item_count);
        tags_file = std::filesystem::temp_directory_path() / "tsv-tag-offers-bench.txt";
        std::ofstream lines(tags_file);
        for (int i = 0; i < item_count; ++i) {
            prop::set set;
            for (int t = 0; t <= i % 3; ++t) {
                // Skewed: low numbers are used far more often.
                const int n = (i * (t + 7)) % (1 + (i % distinct));
                set.set_string(prop::tag, made_up_tag(n));
                lines << made_up_tag(n) << '\n';
            }
            const te::item_row_key key{str::string_pool::instance().intern("IMG_" + std::to_string(i) + ".jpg"),
                                       1000, 10 + i};
            if (i < 3) {
                te::listed_file listed;
                listed.path = te::file_path(te::folder_path("/home/ann/Pictures"), key.name.c_str());
                auto file = std::make_shared<te::file_item>(listed);
                file->properties = set;
                selected.files.push_back(std::move(file));
            }
            rows.push_back({key, std::move(set), {}});
        }
        index.install_loaded_rows(std::move(rows), {});
        for (int r = 0; r < 65; ++r)
            recent.append(made_up_tag(r * 301));
    }
};

library& the_library()
{
    static library made;
    return made;
}

void BM_TagDialogWordLists(benchmark::State& state)
{
    library& made = the_library();
    std::size_t offered = 0;
    for (auto _ : state) {
        const te::tag_offers offers = te::offered_tag_words(
            made.index, made.recent, "family food friends landscape nature night portrait", made.selected);
        offered = offers.common.size();
        benchmark::DoNotOptimize(offers.common.data());
    }
    state.counters["common"] = static_cast<double>(offered);
}

void BM_PeerSortUniqHead(benchmark::State& state)
{
    const library& made = the_library();
    const std::string command = "sort " + made.tags_file.string() + " | uniq -c | sort -rn | head -32 > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(test_support::run_program({"sh", "-c", command}).status);
}

}  // namespace

BENCHMARK(BM_TagDialogWordLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSortUniqHead)->Unit(benchmark::kMillisecond);
