// tools/tsv-probe/frame_command.cpp: `tsv-probe frame OUT.png [PATH]
// [--after MS] [--scroll PX_PER_S]` opens the main frame on PATH (settings
// under a scratch XDG_CONFIG_HOME are up to the caller), writes a picture
// of it MS ms (500 by default) after the first grid is shown (or after
// opening, when no grid comes within 10 s), closes it the normal way and
// prints as JSON its title, size, whether the run closed, how many threads
// were left, the milliseconds from the probe's start to the first shown
// grid, and how many listed files had a thumbnail when the picture was
// taken. With --scroll the grid scrolls down at that pace until the
// picture, and the longest pause between two scroll steps of 33 ms is
// reported too. Needs a display (under CI: xvfb-run).
#include "probe.h"

#include "catalogue/file_item.h"
#include "foundation/app_context.h"
#include "foundation/known_folders.h"
#include "media/audio_output.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/view_state.h"
#include "views/items_view.h"
#include "shell/settings_values.h"
#include "shell/start_argument.h"
#include "shell/start_settings.h"
#include "shell/version_check.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace frame_probe {

using probe_clock = std::chrono::steady_clock;

double ms_since(probe_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(probe_clock::now() - start).count();
}

std::size_t files_with_thumbnails(const te::view_state& state)
{
    std::size_t count = 0;
    for (const auto& file : state.selection().items().files)
        count += file->needs_thumbnail() ? 0 : 1;
    return count;
}

// The frame probe's options, taken from the end of its arguments.
struct frame_options {
    int after_ms = 500;
    int scroll_pace = 0;  // pixels a second
};

// Takes the trailing "--after MS" and "--scroll PX_PER_S" off `args`.
frame_options take_frame_options(std::span<char*>& args)
{
    frame_options o;
    while (args.size() >= 3) {
        const std::string_view option = args[args.size() - 2];
        if (option == "--after")
            o.after_ms = std::atoi(args.back());
        else if (option == "--scroll")
            o.scroll_pace = std::atoi(args.back());
        else
            break;
        args = args.first(args.size() - 2);
    }
    return o;
}

int grab_frame(QApplication& app, std::span<char*> args, const frame_options& options,
               probe_clock::time_point started);

// Scrolling: each tick of `scroller` (every 33 ms) scrolls the grid of
// `content` down at `pace` pixels a second; the longest pause between steps
// (`longest_pause_ms`, from `last_step`) shows how smooth it stays while
// thumbnails load.
void scroll_on_ticks(QTimer& scroller, te::app_frame& frame, te::frame_content& content, int pace,
                     probe_clock::time_point& last_step, double& longest_pause_ms)
{
    QObject::connect(&scroller, &QTimer::timeout, &frame, [&frame, &content, pace, &last_step, &longest_pause_ms] {
        const double pause = ms_since(last_step);
        longest_pause_ms = std::max(longest_pause_ms, pause);
        last_step = probe_clock::now();
        te::items_view& grid = content.items();
        const int y = grid.visible_rect().top + static_cast<int>(pace * pause / 1000.0);
        if (grid.scroll_to(y))
            frame.render().request_frame();
    });
}

int run_frame(std::span<char*> args)
{
    const probe_clock::time_point started = probe_clock::now();
    const frame_options options = take_frame_options(args);
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tsv-probe frame OUT.png [PATH] [--after MS] [--scroll PX_PER_S]\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    return grab_frame(app, args, options, started);
}

// Opens the main window on the folder or search in `args` (after OUT.png),
// saves its picture to OUT.png once the first grid has shown for
// `options.after_ms` (scrolling meanwhile at its pace), closes it and
// prints what it measured; 0 when the picture was saved and the window
// closed cleanly.
int grab_frame(QApplication& app, std::span<char*> args, const frame_options& options,
               probe_clock::time_point started)
{
    te::app_context context(std::make_unique<platform::null_secret_backend>());
    platform::registry store;
    te::settings values;
    const platform::removable_volumes_i& volumes = platform::system_removable_volumes();
    te::start_settings start = te::load_start_settings(store, values, context.secrets, volumes);
    te::fake_audio_output audio;
    te::frame_content content(
        {context, values, audio, volumes, te::known_folders::app_data(), te::known_folders::app_cache()}, /*seed=*/1);
    te::null_update_service updates;
    const std::string argument = te::start_argument(std::span<const char* const>(args.data() + 1, args.size() - 1));
    te::app_frame frame({context, values, content.run(), content.delegate(), updates, &store, std::move(start)}, argument,
                        /*use_opengl=*/true, /*use_gpu=*/false);
    content.attach(frame);
    frame.open();
    // A first run greets with the about page; the picture is of the grid.
    content.state().show_view(te::view_mode::items);

    bool saved = false;
    double first_grid_ms = -1;
    std::size_t thumbnails = 0;
    QTimer scroller;
    const auto picture_and_close = [&] {
        if (saved || !frame.isVisible())
            return;
        scroller.stop();
        thumbnails = files_with_thumbnails(content.state());
        saved = frame.grab().save(QString::fromLocal8Bit(args[0]), "PNG");
        frame.close();
    };
    probe_clock::time_point last_step;
    double longest_pause_ms = 0;
    scroll_on_ticks(scroller, frame, content, options.scroll_pace, last_step, longest_pause_ms);
    // The first grid: the first paint after a result with groups arrived.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &frame, [&] {
        if (first_grid_ms >= 0 || content.state().selection().groups().empty())
            return;
        frame.render().request_frame();
        first_grid_ms = ms_since(started);
        watch.stop();
        QTimer::singleShot(options.after_ms, &frame, picture_and_close);
        if (options.scroll_pace > 0) {
            last_step = probe_clock::now();
            scroller.start(33);
        }
    });
    watch.start(5);
    QTimer::singleShot(argument.empty() ? options.after_ms : 10'000, &frame, picture_and_close);
    app.exec();
    std::printf("{\"title\":%s,\"width\":%d,\"height\":%d,\"saved\":%s,\"closing\":%s,\"threads\":%zu,"
                "\"first_grid_ms\":%.1f,\"files\":%zu,\"thumbnails\":%zu,\"longest_pause_ms\":%.1f}\n",
                probe::json_quote(frame.windowTitle().toStdString()).c_str(), frame.width(), frame.height(),
                saved ? "true" : "false", context.is_closing() ? "true" : "false", frame.thread_count(),
                first_grid_ms, content.state().selection().items().files.size(), thumbnails, longest_pause_ms);
    return saved && context.is_closing() && frame.thread_count() == 0 ? 0 : 1;
}

const probe::registration reg{"frame",
                              "OUT.png [PATH] [--after MS] [--scroll PX_PER_S]  picture the main window, then close it",
                              &run_frame};

}  // namespace frame_probe
