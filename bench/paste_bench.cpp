// bench/paste_bench.cpp: pasting a folder of 200 pictures (64 KiB each)
// into another folder with the program's copy, which never replaces a
// file and flushes each copy, beside the peer `cp -r` of the same folder.
// Each run copies into a fresh destination.
#include "platform/file_transfer.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int file_count = 200;
constexpr std::size_t file_size = 64 * 1024;

const fs::path& source_folder()
{
    static const fs::path folder = [] {
        const fs::path root = fs::temp_directory_path() / "tsv-paste-bench" / "album";
        fs::create_directories(root);
        const std::string bytes(file_size, 'x');
        for (int i = 0; i < file_count; ++i)
            std::ofstream(root / ("IMG_" + std::to_string(i) + ".jpg"), std::ios::binary) << bytes;
        return root;
    }();
    return folder;
}

fs::path fresh_destination()
{
    const fs::path destination = fs::temp_directory_path() / "tsv-paste-bench" / "out";
    fs::remove_all(destination);
    fs::create_directories(destination);
    return destination;
}

void paste_folder(benchmark::State& state)
{
    const fs::path source = source_folder();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path destination = fresh_destination();
        state.ResumeTiming();
        const platform::transfer_report result =
            platform::transfer_into({source.string()}, destination.string(), /*move=*/false);
        if (!result.failures.empty())
            state.SkipWithError(result.failures.front().reason.c_str());
    }
    state.SetItemsProcessed(state.iterations() * file_count);
}
BENCHMARK(paste_folder)->Unit(benchmark::kMillisecond);

void peer_cp(benchmark::State& state)
{
    const fs::path source = source_folder();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path destination = fresh_destination();
        state.ResumeTiming();
        if (test_support::run_program({"cp", "-r", source.string(), destination.string()}).status != 0)
            state.SkipWithError("cp failed");
    }
    state.SetItemsProcessed(state.iterations() * file_count);
    state.SetLabel("peer: cp -r");
}
BENCHMARK(peer_cp)->Unit(benchmark::kMillisecond);

}  // namespace
