// bench/player_bench.cpp: the player's speed and sync.
//  - decode_and_convert: 1080p H.264 decoded on one core and converted for
//    the screen at a display size (1280 x 720: packed YUV at full size;
//    640 x 360: packed YUV at half size; 400 x 225: scaled to BGRA), in
//    frames per second (must stay well above 30), beside
//    `ffmpeg -threads 1 -i clip.mp4 -vf scale=W:H -f null -` on the same
//    file in the same run (process start included).
//  - av_drift: a 60 s clip played through the player's passes against the
//    fake sound device at its own pace (5 ms steps of simulated time, a
//    viewer tick every 1/60 s); the largest distance between the clock and
//    the sound being heard, in ms (must stay under 40), and between the
//    clock and the shown video frame.
//  - av_offset: a 10 s 30 frames-a-second clip with key frames 8.33 s apart
//    played as av_drift plays, at 1x and with each decoded frame costing
//    1.5 frame periods (the session's decode seam), so that decoding is
//    slower than the clip: the largest and mean distance between the clock
//    and the shown frame in ms (the aim: within one frame period, 33 ms),
//    and the time of the last frame shown (the aim: the clip's last frame,
//    9.967 s). Beside it, ffplay_offset: `ffplay -sync audio` on the same
//    clip (its own A-V over the same part of the clip, and its dropped-frame
//    count, from its status line), at 1x
//    and with its picture path slowed by a blur at 4x the size; it needs an
//    X display (DISPLAY) and plays its sound into SDL's disk driver.
// The files are made once by bench/make-player-fixtures.
#include "foundation/app_context.h"
#include "media/audio_output.h"
#include "media/av_clock.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "media/av_player.h"
#include "media/av_video_frames.h"
#include "tests/support/run_program.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string bench_file(const char* name)
{
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "tessavorin-player-bench";
        const std::string command = std::string(TSV_SOURCE_DIR) + "/bench/make-player-fixtures '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
        return path;
    }();
    return (folder / name).string();
}

struct yuv_screen final : te::frame_sink_i {
    bool supports_packed_yuv() const override { return true; }
};

// Every frame of the clip decoded and converted for a `target` display.
void decode_and_convert(benchmark::State& state)
{
    const pix::sizei target{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const te::file_path path(bench_file("clip-1080p.mp4"));
    std::int64_t frames = 0;
    for (auto _ : state) {
        te::av_format format;
        te::av_decode decode;
        if (!format.open(path) || !decode.open(format, /*software_only=*/true, -1, -1, te::decode_threads::one)) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        te::av_queue<te::av_packet> packets;
        te::av_queue<te::av_frame> decoded;
        te::av_video_frames ring;
        te::av_video_frame entry;
        te::video_frame_buffer buffer;
        yuv_screen screen;
        while (platform::result<te::av_packet> packet = format.read_packet()) {
            if ((*packet)->stream_index != decode.video_stream())
                continue;
            packets.push(std::move(*packet));
            decode.decode(packets, decoded);
            while (std::optional<te::av_frame> frame = decoded.pop()) {
                if (decode.to_video_frame(*frame, decode.video_frame_time(*frame), entry)
                    && ring.copy_to_buffer(entry, screen, buffer, target))
                    ++frames;
            }
        }
        benchmark::DoNotOptimize(buffer.pixels.get());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(target.cx) + "x" + std::to_string(target.cy));
}
BENCHMARK(decode_and_convert)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Args({400, 225})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer: ffmpeg decoding on one thread and scaling to the same size.
void ffmpeg_decode_and_scale(benchmark::State& state)
{
    const std::string scale = "scale=" + std::to_string(state.range(0)) + ":" + std::to_string(state.range(1));
    const std::string path = bench_file("clip-1080p.mp4");
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (test_support::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", path,
                                       "-filter_threads", "1", "-vf", scale, "-an", "-f", "null", "-"})
                .status != 0) {
            state.SkipWithError("ffmpeg failed (package ffmpeg)");
            return;
        }
        frames += 300;  // 10 s at 30 frames a second
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(ffmpeg_decode_and_scale)
    ->Args({1280, 720})
    ->Args({640, 360})
    ->Args({400, 225})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One playback in simulated time: the player against the fake sound device,
// its clock reading `now`, which the caller moves on.
struct simulated_playback {
    double now = 0;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::av_clock clock{[this] { return now; }};
    te::fake_audio_output device;
    te::av_player player{context, clock, {}, device};

    // Opens `name`, a bench file; false if it does not open.
    bool open(const char* name) { return player.open(te::file_path(bench_file(name)), 0, true).ok(); }
    // Runs the passes until the sound ring has started.
    void start()
    {
        for (int i = 0; i < 40 && player.ring().is_stopped(); ++i)
            pass();
    }
    // One turn of the reading, picture and sound threads' work.
    void pass()
    {
        player.read_pass();
        player.video_pass();
        player.audio_pass();
    }
    // The bytes the device plays in `seconds`.
    std::size_t bytes_in(double seconds) const { return static_cast<std::size_t>(seconds * device.rate()) * 4; }
};

// The 60 s clip against the fake device in simulated time.
void av_drift(benchmark::State& state)
{
    double worst_sound = 0;
    double worst_frame = 0;
    double sum_sound = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        simulated_playback run;
        if (!run.open("av-60s.mp4")) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        run.start();
        const double step = 0.005;
        const auto bytes = run.bytes_in(step);
        std::uint64_t played = 0;
        double next_tick = 0;
        while (run.now < 59.0) {
            run.now += step;
            played += run.device.play(bytes);
            run.pass();
            if (run.now < next_tick)
                continue;
            next_tick += 1.0 / 60;
            run.clock.volume = 1000;
            bool spectrum = false;
            bool frame = false;
            run.player.update(spectrum, frame);
            // The sound heard: every played byte, from media time 0.
            const double heard = static_cast<double>(played) / (run.device.rate() * 4.0);
            const double sound = std::abs(run.clock.time() - heard) * 1000;
            worst_sound = std::max(worst_sound, sound);
            worst_frame = std::max(worst_frame, std::abs(run.clock.time() - run.player.frame_time()) * 1000);
            sum_sound += sound;
            ++samples;
        }
    }
    state.counters["max_drift_ms"] = worst_sound;
    state.counters["mean_drift_ms"] = samples > 0 ? sum_sound / static_cast<double>(samples) : 0;
    state.counters["max_frame_lag_ms"] = worst_frame;
}
BENCHMARK(av_drift)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The 10 s clip through the player's passes in simulated time; range(0) is
// the cost of a decoded frame in hundredths of a frame period (0: none).
void av_offset(benchmark::State& state)
{
    const double period = 1.0 / 30;
    const double cost = static_cast<double>(state.range(0)) / 100 * period;
    double worst = 0;
    double sum = 0;
    double last_shown = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        simulated_playback run;
        if (!run.open("v10.mp4")) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        if (cost > 0)
            run.player.session()->set_video_decode_hook([&] {
                // The sound card plays on meanwhile, fed by the read and
                // sound threads, which run beside the decoder in the program.
                run.now += cost;
                run.device.play(run.bytes_in(cost));
                run.player.read_pass();
                run.player.audio_pass();
            });
        run.start();
        const double step = 0.005;
        const auto bytes = run.bytes_in(step);
        double next_tick = 0;
        while (run.clock.time() < 10.1 && run.now < 30) {
            run.now += step;
            run.device.play(bytes);
            run.pass();
            if (run.now < next_tick)
                continue;
            next_tick = run.now + 1.0 / 60;
            bool spectrum = false;
            bool frame = false;
            run.player.update(spectrum, frame);
            const double t = run.clock.time();
            if (t < 0.2 || t > 9.95)
                continue;
            const double offset = std::abs(t - run.player.frame_time()) * 1000;
            worst = std::max(worst, offset);
            sum += offset;
            ++samples;
        }
        last_shown = run.player.frame_time();
    }
    state.counters["max_offset_ms"] = worst;
    state.counters["mean_offset_ms"] = samples > 0 ? sum / static_cast<double>(samples) : 0;
    state.counters["last_frame_s"] = last_shown;
    state.SetLabel(cost > 0 ? "decoder slowed" : "1x");
}
BENCHMARK(av_offset)->Arg(0)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peer: ffplay playing the clip with the sound as the master clock; its
// status line's largest |A-V| (ms) and its count of dropped frames. range(0)
// 1 slows its picture path with a blur at four times the size.
void ffplay_offset(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("ffplay needs an X display (DISPLAY)");
        return;
    }
    const bool slowed = state.range(0) != 0;
    double worst = 0;
    double sum = 0;
    std::int64_t samples = 0;
    double dropped = 0;
    for (auto _ : state) {
        std::vector<std::string> argv{"env", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "ffplay",
                                      "-hide_banner", "-autoexit", "-sync", "audio", "-framedrop", "-threads", "1"};
        if (slowed)
            argv.insert(argv.end(), {"-vf", "scale=2560:1440,boxblur=10:4"});
        argv.push_back(bench_file("v10.mp4"));
        const auto out = test_support::run_program(argv);
        if (out.status != 0) {
            state.SkipWithError(("ffplay failed: " + out.text.substr(0, 200)).c_str());
            return;
        }
        // Status lines "  4.52 A-V: -0.003 fd=   3 aq= ..." end with '\r';
        // the offsets count over the window av_offset samples (0.2 s to
        // 9.95 s of the clip's clock), so that the start-up does not.
        for (std::size_t at = out.text.find("A-V:"); at != std::string::npos; at = out.text.find("A-V:", at + 4)) {
            const std::size_t fd = out.text.find("fd=", at);
            if (fd != std::string::npos)
                dropped = std::strtod(out.text.c_str() + fd + 3, nullptr);
            const std::size_t line = out.text.find_last_of("\r\n", at);
            const double t = std::strtod(out.text.c_str() + (line == std::string::npos ? 0 : line + 1), nullptr);
            const double offset = std::abs(std::strtod(out.text.c_str() + at + 4, nullptr)) * 1000;
            if (!std::isfinite(t) || !std::isfinite(offset) || t < 0.2 || t > 9.95)
                continue;
            worst = std::max(worst, offset);
            sum += offset;
            ++samples;
        }
    }
    state.counters["max_offset_ms"] = worst;
    state.counters["mean_offset_ms"] = samples > 0 ? sum / static_cast<double>(samples) : 0;
    state.counters["dropped_frames"] = dropped;
    state.SetLabel(slowed ? "picture slowed" : "1x");
}
BENCHMARK(ffplay_offset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
