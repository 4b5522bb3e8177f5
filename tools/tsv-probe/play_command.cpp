// tools/tsv-probe/play_command.cpp: `tsv-probe play FILE [--seconds N]
// [--device NAME]` plays FILE through the player's three threads to the
// default sound device (or the named PulseAudio sink; PULSE_SERVER picks
// the server), ticking like the viewer 60 times a second, and prints one
// JSON line per second: the clock, the media time being heard, the shown
// video frame's time and the drift of the clock from the sound in ms.
#include "probe.h"

#include "foundation/app_context.h"
#include "media/av_clock.h"
#include "media/av_player.h"
#include "media/av_session.h"
#include "media/pulse_audio_output.h"
#include "platform/event.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace play_probe {

struct options {
    const char* file = nullptr;
    int seconds = 10;
    std::string device;
};

bool parse(std::span<char*> args, options& o)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--seconds" && i + 1 < args.size()) {
            const char* text = args[++i];
            const auto [end, error] = std::from_chars(text, text + std::strlen(text), o.seconds);
            if (error != std::errc() || *end != 0 || o.seconds < 1 || o.seconds > 86400)
                return false;
        } else if (a == "--device" && i + 1 < args.size()) {
            o.device = args[++i];
        } else if (o.file == nullptr && !a.starts_with("--")) {
            o.file = args[i];
        } else {
            return false;
        }
    }
    return o.file != nullptr;
}

// A frame sink without a screen: frames are converted, as for the viewer.
struct no_screen final : te::frame_sink_i {
    bool supports_packed_yuv() const override { return true; }
};

// Prints the line of one second of playback: the clock, the sound heard
// (none when silent) with its drift from the clock, and the frame shown.
void report_second(int second, double now, std::optional<double> heard, double frame_time)
{
    std::printf("{\"second\":%d,\"clock\":%.3f,\"heard\":", second, now);
    if (heard)
        std::printf("%.3f,\"drift_ms\":%.1f", *heard, (now - *heard) * 1000);
    else
        std::printf("null,\"drift_ms\":null");
    std::printf(",\"frame\":%.3f}\n", frame_time);
    std::fflush(stdout);
}

int run(std::span<char*> args)
{
    options o;
    if (!parse(args, o)) {
        std::fprintf(stderr, "usage: tsv-probe play FILE [--seconds N] [--device NAME]\n");
        return 2;
    }
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::av_clock clock;
    te::pulse_audio_output output;
    te::av_player player(context, clock, {}, output);
    player.select_audio_device(o.device);
    te::av_player_threads threads(context, player);

    platform::event opened_event;
    bool opened = false;
    te::av_media_info info;
    player.post_command(te::av_player::open_command(te::file_path(probe::absolute_path(o.file)), 0, true,
                                                [&](bool ok, const te::av_media_info& i) {
                                                    opened = ok;
                                                    info = i;
                                                    opened_event.set();
                                                }));
    opened_event.wait();
    if (!opened) {
        std::fprintf(stderr, "tsv-probe play: cannot play %s\n", o.file);
        return 1;
    }
    const auto session = player.session();
    std::printf("{\"file\":%s,\"start\":%.3f,\"end\":%.3f,\"video\":%s,\"audio\":%s,\"width\":%d,\"height\":%d,"
                "\"video_threads\":%d}\n",
                probe::json_quote(o.file).c_str(), info.start, info.end, info.has_video ? "true" : "false",
                info.has_audio ? "true" : "false", info.display_size.cx, info.display_size.cy,
                session ? session->video_decode_threads() : 0);

    no_screen sink;
    te::video_frame_buffer buffer;
    double written = -1;
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 1; tick <= o.seconds * 60; ++tick) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(tick * 1000000LL / 60));
        clock.volume = 1000;  // the viewer's tick writes the volume setting
        bool spectrum = false;
        bool frame = false;
        player.update(spectrum, frame);
        if (frame)
            written = player.with_frame(sink, buffer, info.display_size, written, info.display_size).value_or(written);
        clock.stored_position = clock.time();
        if (tick % 60 != 0)
            continue;
        const double now = clock.time();
        const bool sound = info.has_audio && !player.ring().is_stopped();
        report_second(tick / 60, now, sound ? std::optional(player.ring().position_time()) : std::nullopt,
                      player.frame_time());
        if (now > info.end + 1)
            break;
    }
    return 0;
}

const probe::registration reg{"play", "FILE [--seconds N] [--device NAME]  play through the sound device, clock each second",
                              &run};

}  // namespace play_probe
