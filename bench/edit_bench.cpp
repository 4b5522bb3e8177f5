// bench/edit_bench.cpp: the photo editor's colour adjustment of a 24 MP
// picture (6000 x 4000) on one core and on all cores, beside ImageMagick's
// `convert -limit thread 1 -modulate 110,120 -level 5%,95%` on the same
// picture in the same run (read from ImageMagick's own memory-mapped cache
// format, so that its figure is mostly the adjustment, plus its process
// start); and the feature detection and matching of two 12 MP photos (a
// camera-size JPEG and a copy turned a quarter). Pictures come from
// bench/make-thumbnail-fixtures. Wall times.
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "media/color_adjust.h"
#include "media/image_features.h"
#include "media/row_bands.h"
#include "media/surface_transform.h"
#include "metadata/property_set.h"

#include "bench_support.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::filesystem::path fixtures()
{
    static const std::filesystem::path folder =
        bench_support::fixture_folder("make-thumbnail-fixtures", "tessavorin-thumbnail-bench");
    return folder;
}

pix::surface decoded(const char* name)
{
    pix::codecs set;
    prop::set ignored;
    const auto picture = set.load_image(te::file_path((fixtures() / name).string()), ignored);
    if (!picture)
        std::abort();
    pix::surface s = set.image_to_surface(*picture);
    if (!s.is_valid())
        std::abort();
    return s;
}

const pix::surface& camera_24mp()
{
    static const pix::surface s = decoded("camera-24mp.jpg");
    return s;
}

pix::tone_table sample_table()
{
    pix::tone_table t{};
    pix::build_tone_curve(0.1, 0.2, -0.3, 0.1, 0.2, 0.2, 0.3, t);
    return t;
}

void adjust(benchmark::State& state)
{
    const pix::surface& source = camera_24mp();
    const pix::tone_table table = sample_table();
    const int threads = static_cast<int>(state.range(0)) == 0 ? static_cast<int>(std::thread::hardware_concurrency())
                                                                : static_cast<int>(state.range(0));
    pix::surface out;
    if (!out.allocate(source.width, source.height, false))
        std::abort();
    for (auto _ : state) {
        pix::in_bands(source.height, threads, [&](int first, int end) {
            pix::adjust_color_rows(table, source, out.pixels.data(), out.stride, first, end);
        });
        benchmark::DoNotOptimize(out.pixels.data());
    }
    state.SetLabel(std::to_string(threads) + " thread(s), 24 MP");
}

void imagemagick_modulate(benchmark::State& state)
{
    const std::string cache = (fixtures() / "camera-24mp.mpc").string();
    if (!std::filesystem::exists(cache)
        && test_support::run_program({"convert", (fixtures() / "camera-24mp.jpg").string(), cache}).status != 0)
        state.SkipWithError("convert could not make the cache file");
    for (auto _ : state)
        if (test_support::run_program({"convert", "-limit", "thread", "1", cache, "-modulate", "110,120", "-level",
                                       "5%,95%", "null:"})
                .status
            != 0)
            state.SkipWithError("convert failed");
    state.SetLabel("peer: convert -modulate -level, 1 thread, 24 MP");
}

void detect_and_match(benchmark::State& state)
{
    static const pix::surface first = decoded("camera-12mp.jpg");
    static const pix::surface second = pix::turn_quarters(first, 1);
    std::size_t features = 0;
    std::size_t matches = 0;
    for (auto _ : state) {
        const auto a = pix::features::detect(first);
        const auto b = pix::features::detect(second);
        auto found = pix::features::match(a, b);
        pix::features::remove_ambiguous(found);
        features = a.size() + b.size();
        matches = found.size();
    }
    state.counters["features"] = static_cast<double>(features);
    state.counters["matches"] = static_cast<double>(matches);
    state.SetLabel("two 12 MP photos (one turned)");
}

BENCHMARK(adjust)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imagemagick_modulate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(detect_and_match)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
