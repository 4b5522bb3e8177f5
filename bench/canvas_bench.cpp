// bench/canvas_bench.cpp: one frame of a 1920 x 1080 thumbnail grid (500
// cells, each with its own generated picture kept in a picture atlas as the
// thumbnail grid keeps them, two caption lines, a drop shadow, some
// selection marks), at device pixel ratios 1 and 2.
//  - BM_GridBatching: the batching code alone on the recording backend
//    (goal: under 2 ms); counts batches and the draw calls a GL backend
//    makes of them.
//  - BM_GridFrameOnGpu: the whole frame drawn by OpenGL and waited for (goal
//    on llvmpipe under Xvfb: under 16 ms wall); counts the GL draw calls.
//  - BM_QPainterFramePeer: the same frame drawn the plain Qt way, QPainter
//    on a raster image of the device size (each picture from its own image,
//    captions with drawText), timed the same way (wall time per frame).
// The GPU benchmark needs a display (run under xvfb-run -a, with
// LIBGL_ALWAYS_SOFTWARE=1 for llvmpipe); without one it reports an error.
#include "media/surface.h"
#include "render/canvas.h"
#include "render/offscreen_target.h"
#include "render/recording_backend.h"
#include "render/resource_cache.h"
#include "render/sample_grid.h"
#include "render/text_layout.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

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
    canvas.set_pixel_ratio(static_cast<double>(state.range(0)));
    render::sample_grid grid(canvas, columns, rows);
    for (int i = 0; i < 3; ++i) {  // rasterises the captions and icons, as the first paints do
        canvas.begin_paint(0);
        grid.draw();
    }
    for (auto _ : state) {
        canvas.begin_paint(0);
        grid.draw();
        canvas.render_frame();
    }
    state.counters["batches"] = static_cast<double>(canvas.batches().size());
    state.counters["draw_calls"] = recorder->merged_draw_calls();
    state.SetLabel("pixel ratio " + std::to_string(state.range(0)));
}
BENCHMARK(BM_GridBatching)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GridFrameOnGpu(benchmark::State& state)
{
    if (!has_display()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    ensure_application();
    const int ratio = static_cast<int>(state.range(0));
    auto made = render::offscreen_target::make(width * ratio, height * ratio);
    if (!made) {
        state.SkipWithError(made.text().c_str());
        return;
    }
    const std::unique_ptr<render::offscreen_target> target = std::move(*made);
    auto backend = target->make_backend();
    if (!backend) {
        state.SkipWithError(backend.text().c_str());
        return;
    }
    render::gl_backend* gl = backend->get();
    render::canvas canvas;
    canvas.create_device(std::move(*backend), true);
    canvas.resize(width, height);
    canvas.set_pixel_ratio(ratio);
    {
        render::sample_grid grid(canvas, columns, rows);
        // Warm: captions rasterised, the line atlas grown to its size.
        for (int i = 0; i < 3; ++i) {
            canvas.begin_paint(0);
            grid.draw();
            canvas.render_frame();
            target->finish();
        }
        for (auto _ : state) {
            canvas.begin_paint(0);
            grid.draw();
            canvas.render_frame();
            target->finish();
        }
    }
    state.counters["gl_draw_calls"] = gl->draw_calls();
    state.SetLabel(gl->renderer_name() + ", pixel ratio " + std::to_string(ratio));
    target->make_current();
    canvas.release_device();
}
BENCHMARK(BM_GridFrameOnGpu)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

QColor qt_colour(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The sample grid's frame drawn with QPainter: the same cells, pictures,
// captions, shadows (a translucent band) and selection frames.
void BM_QPainterFramePeer(benchmark::State& state)
{
    ensure_application();
    const int ratio = static_cast<int>(state.range(0));
    render::canvas layout_only;  // the sample grid's cells, without a device
    layout_only.resize(width, height);
    render::sample_grid grid(layout_only, columns, rows);
    const auto& cells = grid.cells();
    std::vector<QImage> pictures;
    std::vector<QString> names, details;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const pix::surface s = render::sample_grid::picture_of(static_cast<int>(i));
        pictures.push_back(QImage(s.pixels.data(), s.width, s.height, s.stride, QImage::Format_RGB32).copy());
        names.push_back(QString::fromStdString(render::sample_grid::name_of(i)));
        details.push_back(QString::fromStdString(render::sample_grid::detail_of(i)));
    }
    QImage frame(width * ratio, height * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    const QFont font = ui::get_font(0);
    const int line = ui::metrics_for(0).line_height();
    const QColor light = qt_colour(0xDD, 0xDD, 0xDD), dim = qt_colour(0xBC, 0xBC, 0xBC);
    const QColor accent = qt_colour(0x32, 0x99, 0xEE), shadow(0, 0, 0, 100);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(QRect(0, 0, width, height), qt_colour(0x77, 0x77, 0x77));
        for (const auto& c : cells)
            painter.fillRect(QRect(c.picture.left - 3, c.picture.top - 3, c.picture.width() + 6,
                                   c.picture.height() + 6),
                             shadow);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto& p = cells[i].picture;
            painter.drawImage(QRect(p.left, p.top, p.width(), p.height()), pictures[i]);
        }
        painter.setFont(font);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto& c = cells[i].caption;
            painter.setPen(light);
            painter.drawText(QRect(c.left, c.top, c.width(), line), Qt::AlignCenter, names[i]);
            painter.setPen(dim);
            painter.drawText(QRect(c.left, c.top + line, c.width(), line), Qt::AlignCenter, details[i]);
        }
        painter.setPen(QPen(accent, 4));
        for (const auto& c : cells)
            if (c.selected)
                painter.drawRect(QRect(c.picture.left - 2, c.picture.top - 2, c.picture.width() + 4,
                                       c.picture.height() + 4));
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel("QPainter on a raster image, pixel ratio " + std::to_string(ratio));
}
BENCHMARK(BM_QPainterFramePeer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
