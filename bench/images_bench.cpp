// bench/images_bench.cpp: what a dialog's picture preview (ui::Images)
// costs when the host binds it: three 12 MP camera JPEGs decoded into
// 256-pixel thumbnails on the user-interface thread, beside the peer in the
// same run: `djpeg -scale 1/8` of the same file three times (the floor of
// a reduced JPEG decode, its process start included). Goal: bind within
// 1.2 times the peer. The files are made once by
// bench/make-thumbnail-fixtures.
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "ui/control_host.h"
#include "ui/images.h"

#include "bench_support.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int picture_count = 3;

std::string camera_picture()
{
    static const std::filesystem::path folder =
        bench_support::fixture_folder("make-thumbnail-fixtures", "tessavorin-thumbnail-bench");
    return (folder / "camera-12mp.jpg").string();
}

void ensure_application()
{
    static int argc = 1;
    static char name[] = "images_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
}

void BM_ImagesBind(benchmark::State& state)
{
    ensure_application();
    const pix::image picture(te::load_file(te::file_path(camera_picture())));
    if (!picture.is_complete()) {
        state.SkipWithError("the fixture is no picture");
        return;
    }
    ui::control_host host;
    for (auto _ : state) {
        auto images = std::make_shared<ui::Images>(host, std::vector<pix::image>(picture_count, picture), "");
        host.set_controls({images});
        benchmark::DoNotOptimize(images->thumbnails().data());
    }
    host.set_controls({});
}

void BM_DjpegEighthThreeTimes(benchmark::State& state)
{
    const std::string path = camera_picture();
    for (auto _ : state)
        for (int i = 0; i < picture_count; ++i)
            if (test_support::run_program({"djpeg", "-scale", "1/8", "-outfile", "/dev/null", path}).status != 0)
                state.SkipWithError("djpeg failed (package libjpeg-turbo-progs)");
}

}  // namespace

BENCHMARK(BM_ImagesBind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegEighthThreeTimes)->Unit(benchmark::kMillisecond)->UseRealTime();
