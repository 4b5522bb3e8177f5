// bench/media_view_bench.cpp: zoom and pan in the media view.
//  - media_view_zoom_pan: a 24 MP JPEG (bench/make-thumbnail-fixtures'
//    camera-24mp.jpg, 6000 x 4000) shown in a 1920 x 1080 media view, held
//    at 100 % by the wheel's zoom; each frame pans by 37 pixels (the pan
//    tool's step: the zoom point moves, clamped, the view lays out and
//    draws) through the recording backend. CPU time per frame (goal: under
//    2 ms): the full picture is one texture made once, never scaled on the
//    CPU per frame.
//  - media_view_fitted: the same photo fitted into the view with the dark
//    panel over it, one frame per iteration.
//  - Peers in the same run, with QPainter on the CPU into a 1920 x 1080
//    image: qpainter_pan_crop draws the visible 1920 x 1080 part of the
//    decoded picture at 100 % (what a viewer without a GPU texture pays
//    per pan frame), and qpainter_fitted_scaled draws the whole picture
//    scaled smoothly into the view (what rescaling on the CPU per frame
//    costs).
// Workers and the user-interface queue run at once on the calling thread.
#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_items_actions.h"
#include "shell/state_media_panel.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/media_control.h"
#include "views/media_view.h"
#include "views/texture_state.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <string>

namespace {

constexpr int view_width = 1920;
constexpr int view_height = 1080;

class immediate_work final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }
};

const std::string& zoom_photo()
{
    static const std::string path =
        (bench_support::fixture_folder("make-thumbnail-fixtures", "tessavorin-thumbnail-bench") / "camera-24mp.jpg")
            .string();
    return path;
}

QApplication& bench_app()
{
    static int argc = 1;
    static char name[] = "media_view_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

// A browsing state showing the photo in a media view, drawing on the
// recording backend.
struct viewer_rig {
    viewer_rig()
    {
        canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        canvas.resize(view_width, view_height);
        te::listed_file listed;
        listed.path = te::file_path(zoom_photo());
        listed.modified = te::date_t(1);
        auto photo = std::make_shared<te::file_item>(listed);
        photo->properties.set_pair(prop::dimensions, 6000, 4000);
        te::item_set shown;
        shown.files.push_back(photo);
        state.selection().show(shown, te::search_t{});
        state.selection().select_items(shown.items(), /*extend=*/false);
        state.show_view(te::view_mode::media);
        view.set_actions(actions);
        panel.refresh();
        view.activate({0, 0, view_width, view_height});
        settle();
    }

    // Lets every element load, decode and glide to its place.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            for (const auto& element : state.media().elements()) {
                element->request_full_picture(state.playback().services());
                element->request_scaled_picture(state.playback().services());
            }
            frame();
        }
        for (int i = 0; i < 200 && state.playback().animation_tick(60); ++i) {
        }
    }

    void frame()
    {
        canvas.begin_paint(0);
        view.render(canvas, nullptr);
    }

    // What the last frame drew: its batches and the texture size of the
    // shown picture (0 when it was never made), so that a figure without a
    // picture shows as such.
    void count_drawn(benchmark::State& bench)
    {
        bench.counters["batches"] = static_cast<double>(canvas.batches().size());
        const auto& elements = state.media().elements();
        bench.counters["texture_width"] = elements.empty() ? 0 : elements.front()->texture.width();
    }

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings options;
    te::null_player player;
    te::null_state_strategy shell;
    immediate_work async;
    te::av_clock clock;
    te::null_media_queues queues;
    te::item_index_state index{context};
    te::view_state state{context, options, shell, async, player, clock, queues, index, 1};
    QWidget drag_source;
    te::state_items_actions actions{state, options, drag_source, [](const std::string&, const std::string&) {}};
    te::state_media_panel panel_host{state, options, queues, [] { return nullptr; }};
    te::media_control panel{state, panel_host};
    te::media_view view{state, panel};
    render::canvas canvas;
};

void media_view_zoom_pan(benchmark::State& bench)
{
    bench_app();
    viewer_rig rig;
    rig.view.on_mouse_wheel({view_width / 2, view_height / 2}, 60, {/*control=*/true, false, false});
    if (!rig.view.wheel_zoomed()) {
        bench.SkipWithError("the photo did not zoom (is the fixture there?)");
        return;
    }
    rig.settle();
    int step = 37;
    for (auto _ : bench) {
        pix::pointi at = rig.actions.zoom_point();
        if (at.x + step > 2040 || at.x + step < -2040)
            step = -step;
        rig.view.pan_to_offset({at.x + step, at.y - step / 2});
        (void)rig.state.playback().animation_tick(60);
        rig.frame();
        benchmark::DoNotOptimize(rig.canvas.batches().size());
    }
    rig.count_drawn(bench);
}
BENCHMARK(media_view_zoom_pan)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void media_view_fitted(benchmark::State& bench)
{
    bench_app();
    viewer_rig rig;
    for (auto _ : bench) {
        rig.frame();
        benchmark::DoNotOptimize(rig.canvas.batches().size());
    }
    rig.count_drawn(bench);
}
BENCHMARK(media_view_fitted)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

const QImage& decoded_photo()
{
    static const QImage picture = QImage(QString::fromStdString(zoom_photo())).convertToFormat(QImage::Format_RGB32);
    return picture;
}

void qpainter_pan_crop(benchmark::State& bench)
{
    const QImage& picture = decoded_photo();
    if (picture.isNull()) {
        bench.SkipWithError("the fixture does not decode");
        return;
    }
    QImage target(view_width, view_height, QImage::Format_RGB32);
    int x = 0;
    int step = 37;
    for (auto _ : bench) {
        if (x + step < 0 || x + step > picture.width() - view_width)
            step = -step;
        x += step;
        QPainter painter(&target);
        painter.drawImage(QRect(0, 0, view_width, view_height), picture,
                          QRect(x, (picture.height() - view_height) / 2, view_width, view_height));
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(qpainter_pan_crop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void qpainter_fitted_scaled(benchmark::State& bench)
{
    const QImage& picture = decoded_photo();
    if (picture.isNull()) {
        bench.SkipWithError("the fixture does not decode");
        return;
    }
    QImage target(view_width, view_height, QImage::Format_RGB32);
    for (auto _ : bench) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(150, 0, 1620, 1080), picture);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(qpainter_fitted_scaled)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
