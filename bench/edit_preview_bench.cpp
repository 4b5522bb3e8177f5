// bench/edit_preview_bench.cpp: the photo editor's colour preview of a 24 MP
// photo (6000 x 4000 JPEG) for a 1920 x 1080 view: the wall time from a
// slider step (color_preview::request on the user-interface thread) to its
// result being taken back there, with the job on a worker thread; the
// first step also decodes the photo at view size, later steps only adjust.
// The time the user-interface thread spends inside request() is the
// counter "ui_us". Beside them, in the same run, ImageMagick's
// `convert -modulate -level` on the same photo fitted to the same size
// (from its memory-mapped cache format, per picture, without its process
// start). Pictures come from bench/make-thumbnail-fixtures. Wall times.
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_set.h"
#include "views/color_preview.h"

#include "bench_support.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::filesystem::path fixtures()
{
    static const std::filesystem::path folder =
        bench_support::fixture_folder("make-thumbnail-fixtures", "tessavorin-thumbnail-bench");
    return folder;
}

const pix::image& photo_24mp()
{
    static const pix::image picture = [] {
        pix::codecs set;
        prop::set ignored;
        auto p = set.load_image(te::file_path((fixtures() / "camera-24mp.jpg").string()), ignored);
        if (!p)
            std::abort();
        return std::move(*p);
    }();
    return picture;
}

// One worker thread for jobs and a queue the benchmark's own thread serves
// as the user-interface thread.
class bench_poster final : public te::job_poster_i {
public:
    void post_job(std::function<void()> job) override
    {
        std::thread(std::move(job)).detach();
    }
    void post_ui(std::function<void()> task) override
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_ready.notify_one();
    }
    // Runs user-interface tasks until `done` holds.
    void serve_until(const std::function<bool()>& done)
    {
        while (!done()) {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [&] { return !m_tasks.empty(); });
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};

constexpr pix::sizei view_size{1920, 1080};

void preview_step(benchmark::State& state, bool first)
{
    using clock = std::chrono::steady_clock;
    bench_poster poster;
    int taken = 0;
    te::color_preview preview(poster, [&] { ++taken; });
    preview.set_picture(photo_24mp(), view_size);
    pix::image_edits edits;
    double ui_seconds = 0;
    int step = 0;
    const auto one_step = [&] {
        edits.brightness = 0.01 * (++step % 50 + 1);
        const int wanted = taken + 1;
        const auto start = clock::now();
        if (!preview.request(edits))
            std::abort();
        ui_seconds += std::chrono::duration<double>(clock::now() - start).count();
        poster.serve_until([&] { return taken == wanted; });
    };
    if (!first)
        one_step();  // the decode at view size
    ui_seconds = 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            preview.set_picture(photo_24mp(), view_size);
            state.ResumeTiming();
        }
        one_step();
    }
    state.counters["ui_us"] = ui_seconds * 1e6 / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(preview.preview().width) + " x " + std::to_string(preview.preview().height)
                   + (first ? " from a 24 MP JPEG, decode included" : " from a 24 MP JPEG, slider step"));
}

void first_step(benchmark::State& state)
{
    preview_step(state, true);
}

void slider_step(benchmark::State& state)
{
    preview_step(state, false);
}

void imagemagick_step(benchmark::State& state)
{
    const std::string cache = (fixtures() / "camera-24mp-view.mpc").string();
    if (!std::filesystem::exists(cache)
        && test_support::run_program({"convert", (fixtures() / "camera-24mp.jpg").string(), "-resize", "1920x1080",
                                      cache})
                   .status
               != 0) {
        state.SkipWithError("convert could not make the cache file");
        return;
    }
    bench_support::time_peer_per_file(
        state, 5,
        [&](int k) {
            std::vector<std::string> args{"convert"};
            for (int i = 0; i < k; ++i)
                args.push_back(cache);
            for (const char* a : {"-modulate", "110,120", "-level", "5%,95%", "null:"})
                args.emplace_back(a);
            return args;
        },
        "imagemagick");
    state.SetLabel("peer: convert -modulate -level of the same photo at view size");
}

void imagemagick_first(benchmark::State& state)
{
    const std::string jpeg = (fixtures() / "camera-24mp.jpg").string();
    bench_support::time_peer_per_file(
        state, 3,
        [&](int k) {
            std::vector<std::string> args{"convert"};
            for (int i = 0; i < k; ++i)
                args.push_back(jpeg);
            for (const char* a : {"-resize", "1920x1080", "-modulate", "110,120", "-level", "5%,95%", "null:"})
                args.emplace_back(a);
            return args;
        },
        "imagemagick");
    state.SetLabel("peer: convert of the 24 MP JPEG resized to view size and modulated");
}

BENCHMARK(slider_step)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imagemagick_step)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(first_step)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imagemagick_first)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
