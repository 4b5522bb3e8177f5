// bench/display_bench.cpp: the media display of the side panel.
//  - first_photo_frame: from a focus change to the first frame of a 24 MP
//    JPEG (bench/make-thumbnail-fixtures' camera-24mp.jpg) drawn in a
//    1000 x 700 side panel: the display is built for the new selection, the
//    file is read, decoded reduced to the panel's size and made into the
//    texture the frame draws (goal: under 150 ms on one core). Its peer in
//    the same run is `djpeg -scale 1/4` of the same file (the reduced decode
//    the panel asks for, with its process start), beside the full decode of
//    the same bytes in-process (what a viewer without reduced decoding pays).
//  - slideshow_memory: a slideshow over 1,000 photos (hard links to one
//    1600 x 1200 JPEG, made once under $TMPDIR), each step loaded, decoded
//    and drawn as the program does; the counters give the resident memory
//    after 100 and after 1,000 steps (MB): it must not grow after the first
//    100.
// Workers and the user-interface queue run at once on the calling thread;
// frames are drawn through the recording backend.
#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "media/codecs.h"
#include "media/jpeg_encoder.h"
#include "platform/file_system.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/display_arrangement.h"
#include "views/texture_state.h"

#include "bench_support.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int slideshow_photos = 1'000;

// Runs every task at once, on the calling thread.
class immediate_async final : public te::async_strategy {
public:
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }
};

const std::string& camera_photo()
{
    static const std::string path =
        (bench_support::fixture_folder("make-thumbnail-fixtures", "tessavorin-thumbnail-bench") / "camera-24mp.jpg")
            .string();
    return path;
}

// A folder of `slideshow_photos` names for one 1600 x 1200 JPEG.
const std::string& slideshow_folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string made = std::string(tmp ? tmp : "/tmp") + "/tessavorin-display-bench";
        (void)platform::create_folder(made);
        const std::string first = made + "/photo0000.jpg";
        if (!platform::file_exists(first)) {
            std::vector<std::uint8_t> pixels(1600 * 1200 * 4);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 11));
            pix::jpeg_encoder encoder;
            const te::blob bytes = encoder.encode(1600, 1200, 1600 * 4, pixels.data(), 85);
            std::ofstream(first, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        for (int i = 1; i < slideshow_photos; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
            // A hard link saves the disk; where none can be made, a copy.
            if (!platform::file_exists(made + name) && ::link(first.c_str(), (made + name).c_str()) != 0)
                std::filesystem::copy_file(first, made + name);
        }
        return made;
    }();
    return folder;
}

std::shared_ptr<te::file_item> photo_item(const std::string& path)
{
    te::listed_file listed;
    listed.path = te::file_path(path);
    listed.modified = te::date_t(1);
    return std::make_shared<te::file_item>(listed);
}

// A browsing state whose work runs at once, and a canvas that records.
struct display_rig {
    display_rig()
    {
        canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        canvas.resize(1600, 700);
    }

    // Lays the display out in the side panel, again while a picture that
    // came in asks for it (the full photo replaces the placeholder laid out
    // at its own size), as the timer asks for the scaled pictures, and
    // draws one frame.
    void frame()
    {
        te::display_fit fit;
        fit.view = {1600, 700};
        for (int pass = 0; pass < 3; ++pass) {
            (void)te::lay_out_display(state.media().elements(), state.playback().services(), {8, 8, 996, 692}, fit,
                                      true);
            if (!context.events.layout.try_wait())
                break;
        }
        for (const auto& element : state.media().elements())
            element->request_scaled_picture(state.playback().services());
        canvas.begin_paint(0);
        state.playback().render_media(canvas);
    }

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::settings options;
    te::null_player player;
    te::null_state_strategy shell;
    immediate_async async;
    te::av_clock clock;
    te::null_media_queues queues;
    te::item_index_state index{context};
    te::view_state state{context, options, shell, async, player, clock, queues, index, 1};
    render::canvas canvas;
};

void first_photo_frame(benchmark::State& state)
{
    display_rig rig;
    te::item_set listed;
    listed.files.push_back(photo_item(camera_photo()));
    rig.state.selection().show(listed, te::search_t{});
    const std::vector<std::shared_ptr<te::drawable_item>> none;
    for (auto _ : state) {
        state.PauseTiming();
        rig.state.selection().select_items(none, false);
        state.ResumeTiming();
        rig.state.selection().select(listed.files.front(), false, false);
        rig.frame();
        if (rig.state.media().elements().front()->texture.width() < 900)
            state.SkipWithError("the photo was not drawn at the panel's size");
    }
}

void djpeg_quarter(benchmark::State& state)
{
    for (auto _ : state)
        if (test_support::run_program({"djpeg", "-scale", "1/4", "-outfile", "/dev/null", camera_photo()}).status != 0)
            state.SkipWithError("djpeg failed (package libjpeg-turbo-progs)");
}

void full_decode(benchmark::State& state)
{
    std::ifstream file(camera_photo(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    pix::codecs decoder;
    for (auto _ : state) {
        const auto out = decoder.decode_jpeg_to_surface(
            pix::const_buffer(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {0, 0});
        if (!out)
            state.SkipWithError("the photo does not decode");
        benchmark::DoNotOptimize(out ? out->pixels.data() : nullptr);
    }
}

// Resident memory of this process, MB.
double resident_mb()
{
    long pages_total = 0;
    long pages_resident = 0;
    std::ifstream("/proc/self/statm") >> pages_total >> pages_resident;
    return static_cast<double>(pages_resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void slideshow_memory(benchmark::State& state)
{
    const std::string& folder = slideshow_folder();
    for (auto _ : state) {
        display_rig rig;
        rig.options.slideshow_delay = 1;
        rig.options.auto_play = 1;
        rig.state.navigation().show_view(te::view_mode::items);
        te::item_set listed;
        for (int i = 0; i < slideshow_photos; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
            listed.files.push_back(photo_item(folder + name));
        }
        rig.state.selection().show(listed, te::search_t{});
        rig.state.selection().select(listed.files.front(), false, false);
        rig.state.playback().toggle_play();
        double at_100 = 0;
        for (int step = 1; step <= slideshow_photos; ++step) {
            for (int tick = 0; tick <= 8; ++tick)
                rig.state.playback().timer_tick();
            rig.frame();
            if (step == 100)
                at_100 = resident_mb();
        }
        state.counters["rss_100_mb"] = at_100;
        state.counters["rss_1000_mb"] = resident_mb();
    }
}

BENCHMARK(first_photo_frame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(djpeg_quarter)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(full_decode)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(slideshow_memory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
