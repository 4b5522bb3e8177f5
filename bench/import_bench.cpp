// bench/import_bench.cpp: importing a card of 1,000 camera JPEGs (each with
// a 512 x 384 EXIF thumbnail and a 12 MP picture) into year and day
// folders: every file scanned (its metadata and thumbnail), its thumbnail's
// picture signature computed, and the file copied with one exclusive create
// and flushed; beside the peer `cp -r` of the same folder, which only
// copies. Each run imports into a fresh destination; files per second.
#include "bench/camera_library.h"
#include "commands/import_command.h"
#include "foundation/status.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int card_files = 1000;

// Counts the run's outcomes; never cancelled.
class import_tally final : public te::results_i, public te::status_i {
public:
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view text) override { closing = text; }
    bool is_cancelled() override { return false; }
    void start_item(std::string_view) override {}
    void record(std::string_view, te::item_outcome outcome) override
    {
        if (outcome == te::item_outcome::processed)
            ++processed;
    }
    void record_success(std::string_view, bool ok) override { processed += ok ? 1 : 0; }
    bool has_failures() override { return false; }
    void complete() override {}
    void item_progress(std::string_view, int, int, int, int) override {}

    int processed = 0;
    std::string closing;
};

fs::path fresh_destination()
{
    const fs::path destination = fs::temp_directory_path() / "tsv-import-bench";
    fs::remove_all(destination);
    fs::create_directories(destination);
    return destination;
}

// The regular files under `card`: the camera files and the library's own
// ".complete" mark, which the import takes as it takes every file.
int files_on(const fs::path& card)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(card))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

void import_card(benchmark::State& state)
{
    const fs::path card = camera_library::folder(card_files);
    const int on_card = files_on(card);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path destination = fresh_destination();
        state.ResumeTiming();
        import_tally tally;
        (void)te::import_files({card.string(), destination.string(), false}, nullptr, tally, tally, [](int) {});
        if (tally.processed != on_card)
            state.SkipWithError(("imported " + std::to_string(tally.processed) + ": " + tally.closing).c_str());
    }
    state.SetItemsProcessed(state.iterations() * on_card);
    fs::remove_all(fs::temp_directory_path() / "tsv-import-bench");
}
BENCHMARK(import_card)->Unit(benchmark::kMillisecond)->UseRealTime();

void peer_cp_card(benchmark::State& state)
{
    const fs::path card = camera_library::folder(card_files);
    const int on_card = files_on(card);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path destination = fresh_destination();
        state.ResumeTiming();
        if (test_support::run_program({"cp", "-r", card.string(), destination.string()}).status != 0)
            state.SkipWithError("cp failed");
    }
    state.SetItemsProcessed(state.iterations() * on_card);
    state.SetLabel("peer: cp -r");
    fs::remove_all(fs::temp_directory_path() / "tsv-import-bench");
}
BENCHMARK(peer_cp_card)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
