// bench/canvas_bench.cpp: one frame of a 1920 x 1080 thumbnail grid (500
// thumbnails with two caption lines each, drop shadows and selection
// marks). BM_GridBatching times the batching code alone on the recording
// backend (goal: under 2 ms) and counts its batches; BM_GridFrameOnGpu
// times the whole frame drawn by OpenGL and waited for (goal on llvmpipe
// under Xvfb: under 16 ms) and counts the GL draw calls (goal: a handful).
// BM_GridFrameOnGpu needs a display (run under xvfb-run -a); without one it
// reports an error.
#include "render/canvas.h"
#include "render/offscreen_target.h"
#include "render/recording_backend.h"
#include "render/sample_grid.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int columns = 25;
constexpr int rows = 20;

bool has_display()
{
    return std::getenv("DISPLAY") != nullptr;
}

// The application that fonts and GL need, made once: on the display when
// there is one, else offscreen.
void ensure_application()
{
    static int argc = 1;
    static char name[] = "canvas_bench";
    static char* argv[] = {name, nullptr};
    if (!has_display())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
}

void BM_GridBatching(benchmark::State& state)
{
    ensure_application();
    render::canvas canvas;
    auto backend = std::make_unique<render::recording_backend>();
    auto* recorder = backend.get();
    canvas.create_device(std::move(backend), true);
    canvas.resize(width, height);
    render::sample_grid grid(canvas, columns, rows);
    canvas.begin_paint(0);
    grid.draw();  // rasterises the glyphs and icons once, as the first paint does
    for (auto _ : state) {
        canvas.begin_paint(0);
        grid.draw();
        canvas.render_frame();
    }
    state.counters["batches"] = static_cast<double>(canvas.batches().size());
    state.counters["batch_draws"] = recorder->draw_calls();
}
BENCHMARK(BM_GridBatching)->Unit(benchmark::kMicrosecond);

void BM_GridFrameOnGpu(benchmark::State& state)
{
    if (!has_display()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    ensure_application();
    std::string error;
    auto target = render::offscreen_target::make(width, height, error);
    auto backend = target ? target->make_backend(error) : nullptr;
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    render::gl_backend* gl = backend.get();
    render::canvas canvas;
    canvas.create_device(std::move(backend), true);
    canvas.resize(width, height);
    {
        render::sample_grid grid(canvas, columns, rows);
        canvas.begin_paint(0);
        grid.draw();
        canvas.render_frame();
        target->finish();
        for (auto _ : state) {
            canvas.begin_paint(0);
            grid.draw();
            canvas.render_frame();
            target->finish();
        }
    }
    state.counters["gl_draw_calls"] = gl->draw_calls();
    state.SetLabel(gl->renderer_name());
    target->make_current();
    canvas.release_device();
}
BENCHMARK(BM_GridFrameOnGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
