// What one keystroke in a destination-folder entry costs: the suggestions
// for a typed name and a typed path among 20,000 known folders, and the
// listing of a typed folder of 2,000 sub-folders. Peers in the same run:
// grep -i -F over the same folder texts in a file, and find listing the
// same folder (both include starting the program).
#include "foundation/folder_listing.h"
#include "tests/support/run_program.h"
#include "ui/folder_auto_complete.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int candidate_count = 20000;
constexpr int sub_folder_count = 2000;

// Indexed folders shaped like a photo library; work runs at once.
class library_places final : public ui::folder_places_i {
public:
    library_places()
    {
        static const char* const events[] = {"Holiday", "Birthday", "Caf\xC3\xA9 night", "Garden", "Wedding"};
        for (int i = 0; i < candidate_count; ++i)
            folders.push_back("/home/ann/Pictures/" + std::to_string(2000 + i % 25) + "/" + events[i % 5] + " " +
                              std::to_string(i));
    }
    std::vector<std::string> folders;

    std::vector<std::string> root_folders() override { return {}; }
    std::unordered_map<std::string, int> indexed_item_folders() override
    {
        std::unordered_map<std::string, int> counts;
        for (const std::string& folder : folders)
            ++counts[folder];
        return counts;
    }
    bool show_hidden() override { return false; }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_listing(std::function<void()> task) override { task(); }
};

library_places& library()
{
    static library_places places;
    return places;
}

const std::filesystem::path& scratch()
{
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "tsv-complete-bench";
        std::filesystem::create_directories(path / "many");
        for (int i = 0; i < sub_folder_count; ++i)
            std::filesystem::create_directories(path / "many" / ("folder " + std::to_string(i)));
        std::ofstream list(path / "folders.txt");
        for (const std::string& folder : library().folders)
            list << folder << '\n';
        return path;
    }();
    return folder;
}

void suggest(benchmark::State& state, const std::string& typed)
{
    const auto source = std::make_shared<ui::folder_auto_complete>(library(), std::vector<std::string>{});
    source->prepare();
    for (auto _ : state) {
        source->search(typed, [] {});
        benchmark::DoNotOptimize(source->results().size());
    }
}

void name_suggestions(benchmark::State& state)
{
    suggest(state, "holi");
}
BENCHMARK(name_suggestions)->Unit(benchmark::kMillisecond);

void path_suggestions(benchmark::State& state)
{
    suggest(state, "/home/ann/Pictures/2019 holi");
}
BENCHMARK(path_suggestions)->Unit(benchmark::kMillisecond);

void peer_grep_folders(benchmark::State& state)
{
    const std::string list = (scratch() / "folders.txt").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(test_support::run_program({"grep", "-i", "-F", "holi", list}).text.size());
}
BENCHMARK(peer_grep_folders)->Unit(benchmark::kMillisecond);

void list_typed_folder(benchmark::State& state)
{
    const te::folder_path folder((scratch() / "many").string());
    for (auto _ : state)
        benchmark::DoNotOptimize(te::list_folder_contents(folder, /*show_hidden=*/false).folders.size());
}
BENCHMARK(list_typed_folder)->Unit(benchmark::kMillisecond);

void peer_find_folders(benchmark::State& state)
{
    const std::string folder = (scratch() / "many").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            test_support::run_program({"find", folder, "-mindepth", "1", "-maxdepth", "1", "-type", "d"}).text.size());
}
BENCHMARK(peer_find_folders)->Unit(benchmark::kMillisecond);

}  // namespace
