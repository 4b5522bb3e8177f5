// bench/picture_bench.cpp: the picture commands' runs. Resizing a 24 MP
// JPEG (6000 x 4000) to fit 2048 pixels, per photo on one thread, beside
// the peer `vipsthumbnail --size 2048` of the same file in the same run;
// and combining 300 photos (1600 x 1200) into one PDF, run first, with the
// process's peak resident memory as a counter.
#include "commands/combine_command.h"
#include "commands/resize_command.h"
#include "foundation/status.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/run_program.h"
#include "web/pdf_file.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A run that reports nowhere and never stops.
class silent_run final : public te::results_i, public te::status_i {
public:
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view) override {}
    bool is_cancelled() override { return false; }
    void start_item(std::string_view) override {}
    void record(std::string_view, te::item_outcome) override {}
    void record_success(std::string_view, bool ok) override { failures += !ok; }
    bool has_failures() override { return failures > 0; }
    void complete() override {}
    void item_progress(std::string_view, int, int, int, int) override {}
    int failures = 0;
};

// The bench's folder, with its output folder.
fs::path bench_folder()
{
    const fs::path root = fs::temp_directory_path() / "tsv-picture-bench";
    fs::create_directories(root / "out");
    return root;
}

// The 24 MP photo, made once.
fs::path large_photo()
{
    const fs::path photo = bench_folder() / "large.jpg";
    if (!fs::exists(photo))
        test_support::write_bytes(photo.string(), test_support::jpeg_bytes(6000, 4000));
    return photo;
}

// 300 photos of 1600 x 1200, made once.
std::vector<te::file_path> album()
{
    const std::string small = test_support::jpeg_bytes(1600, 1200);
    std::vector<te::file_path> photos;
    for (int i = 0; i < 300; ++i) {
        const fs::path photo = bench_folder() / ("photo" + std::to_string(i) + ".jpg");
        if (!fs::exists(photo))
            test_support::write_bytes(photo.string(), small);
        photos.push_back(te::file_path(photo.string()));
    }
    return photos;
}

void combine_300_photos(benchmark::State& state)
{
    te::combine_job job;
    job.files = album();
    job.output = te::file_path((bench_folder() / "out" / "Results.pdf").string());
    silent_run run;
    for (auto _ : state) {
        te::pdf_file pdf(612, 792);
        te::combine_photos(job, pdf, run, run);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(combine_300_photos)->Unit(benchmark::kMillisecond)->Iterations(1);

void resize_24_megapixels(benchmark::State& state)
{
    const te::resize_job job{{te::file_path(large_photo().string())},
                             te::folder_path((bench_folder() / "out").string()), 2048, 90};
    silent_run run;
    for (auto _ : state)
        benchmark::DoNotOptimize(te::resize_photos(job, run, run));
    if (run.failures > 0)
        state.SkipWithError("a resize failed");
}
BENCHMARK(resize_24_megapixels)->Unit(benchmark::kMillisecond);

void peer_vipsthumbnail(benchmark::State& state)
{
    const std::string photo = large_photo().string();
    const std::string output = (bench_folder() / "out" / "vips.jpg").string();
    for (auto _ : state)
        if (test_support::run_program({"vipsthumbnail", "--size", "2048", "-o", output, photo})
                .status != 0)
            state.SkipWithError("vipsthumbnail failed");
    state.SetLabel("peer: vipsthumbnail --size 2048");
}
BENCHMARK(peer_vipsthumbnail)->Unit(benchmark::kMillisecond);

}  // namespace
