// The end of playback on a real player whose decoder is slower than the
// clip: clips that ffmpeg makes at test time (2 s of 160 x 120 video at 30
// frames a second, every frame after the first a P-frame as a fast encoder
// writes them, with and without a 48 kHz tone) play in the browsing state's
// side panel; the player's passes, the animation tick, the drawing of the
// frame and the 125 ms timer are driven by hand on a hand-moved clock.
#include "browsing_fixture.h"

#include "media/audio_output.h"
#include "render/canvas.h"
#include "render/media_canvas.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace playback_end_test {

constexpr double frame_period = 1.0 / 30;
constexpr double last_frame = 59.0 / 30;

using browsing_test::playing_state;

// What the side panel showed when playback ended.
struct end_seen {
    bool ended = false;
    double drawn = -1;  // the time of the frame on screen
};

class PlaybackEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test_support::temp_folder();
        for (const bool sound : {true, false}) {
            std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc2=s=160x120:r=30:d=2"};
            if (sound)
                argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2",
                                         "-c:a", "aac", "-ac", "2", "-b:a", "32k", "-shortest"});
            argv.insert(argv.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast",
                                     *s_folder / (sound ? "sound.mp4" : "silent.mp4")});
            const auto made = test_support::run_program(argv);
            ASSERT_EQ(made.status, 0) << made.text;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // Shows `name` alone in the list, opened playing by the player.
    static void show(playing_state& p, const char* name)
    {
        p.show({browsing_test::make_file(name, s_folder->path())});
    }

    // Plays on with the display at 30 Hz and the timer every fourth frame
    // until the timer ends playback (it posts to the player) or the clock
    // reaches 20 s (at most 3,000 frames).
    static end_seen play_to_end(playing_state& p)
    {
        render::canvas bare;
        render::media_canvas sink(bare);
        for (int frame = 1; frame <= 3000 && p.clock.time() < 20; ++frame) {
            p.play_frame(frame_period, sink, {160, 120});
            if (frame % 4 != 0)
                continue;
            const double drawn = p.state.media().video_frame_time();
            p.state.playback().timer_tick();
            if (!p.queues.commands.empty())
                return {true, drawn};
        }
        return {};
    }

    static test_support::temp_folder* s_folder;
};

test_support::temp_folder* PlaybackEnd::s_folder = nullptr;

TEST_F(PlaybackEnd, ASlowDecoderEndsOnTheLastFrameWithAndWithoutASoundDevice)
{
    const struct {
        const char* name;
        const char* clip;
        bool device;
    } rows[] = {
        {"SoundOnTheDevice", "sound.mp4", true},
        {"SoundWithoutADevice", "sound.mp4", false},
        {"NoSound", "silent.mp4", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        playing_state p;
        p.options.auto_play = 0;
        p.device.set_available(r.device);
        show(p, r.clip);
        ASSERT_TRUE(p.state.media().plays());
        // Each frame costs three frame periods: the clock reaches the end
        // of the clip when the picture is a third of the way in.
        p.player.session()->set_video_decode_hook([&p] { p.move_on(3 * frame_period); });
        const end_seen end = play_to_end(p);
        ASSERT_TRUE(end.ended);
        EXPECT_NEAR(end.drawn, last_frame, 0.001) << "the frame on screen when playback ended";
        // Then it pauses at the start, as ever.
        p.queues.run_commands(p.player);
        EXPECT_EQ(p.clock.state.load(), te::av_clock::state_paused);
        EXPECT_NEAR(p.clock.time(), 0, 0.001);
    }
}

// The times of the frames the side panel drew, each once, while `name`
// played to its end with the display at `hz`: each animation tick comes
// after the period the window asks for, stretched or shrunk by up to a
// quarter at random, and the decoder keeps ahead of the clock.
std::vector<double> frames_drawn(playing_state& p, int hz)
{
    render::canvas bare;
    render::media_canvas sink(bare);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.75, 1.25);
    std::vector<double> drawn;
    for (int tick = 0; tick < 2000 && p.clock.time() < 3; ++tick) {
        for (int pass = 0; pass < 3; ++pass)
            p.player_passes();
        p.state.playback().animation_tick(hz);
        p.state.playback().update_video_frame(sink, {160, 120});
        const double shown = p.state.media().video_frame_time();
        if (drawn.empty() || shown != drawn.back())
            drawn.push_back(shown);
        p.move_on(p.state.fades().period() / 1000.0 * jitter(random));
    }
    return drawn;
}

TEST_F(PlaybackEnd, EveryFrameOfAThirtyFrameClipIsDrawnOnceInOrderAtTheTickRateAsked)
{
    for (const int hz : {60, 50, 144}) {
        SCOPED_TRACE(hz);
        playing_state p;
        p.options.auto_play = 0;
        show(p, "silent.mp4");
        ASSERT_TRUE(p.state.media().plays());
        const std::vector<double> drawn = frames_drawn(p, hz);
        ASSERT_EQ(drawn.size(), 60u);
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], static_cast<double>(i) * frame_period, 0.001) << "frame " << i;
    }
}

TEST_F(PlaybackEnd, PausedTheTimerGoesBackToItsRestingPeriod)
{
    playing_state p;
    p.options.auto_play = 0;
    show(p, "silent.mp4");
    ASSERT_TRUE(p.state.media().plays());
    p.player.read_pass();
    p.player.video_pass();
    p.state.playback().animation_tick(60);
    EXPECT_EQ(p.state.fades().period(), 16) << "two ticks a frame while it plays";
    p.state.playback().toggle_play();
    p.queues.run_commands(p.player);
    ASSERT_FALSE(p.state.media().plays());
    // Once the fades are still, the timer rests as before playback.
    bool moving = true;
    for (int tick = 0; tick < 200 && moving; ++tick)
        moving = p.state.playback().animation_tick(60);
    EXPECT_FALSE(moving);
    EXPECT_EQ(p.state.fades().period(), 100);
}

}  // namespace playback_end_test
