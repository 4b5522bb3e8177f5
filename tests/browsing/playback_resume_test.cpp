// A clip that was playing when the last run ended comes back at its
// remembered position (MediaPosition) and plays on from there, on a real
// player over the browsing state, with the fake sound device open or, as on
// a machine without a sound server, failing to open. The clip is made by
// ffmpeg at test time as cameras write them: 30 s of 160 x 120 H.264 at 30
// frames a second whose key frames stand 250 frames (8.33 s) apart, with a
// 48 kHz tone. The player's passes, the animation tick and the drawing of the
// frame are driven by hand on a hand-moved clock.
#include "browsing_fixture.h"

#include "metadata/property_key.h"
#include "render/canvas.h"
#include "render/media_canvas.h"
#include "support/test_clip.h"

#include <gtest/gtest.h>

namespace playback_resume_test {

using browsing_test::playing_state;

constexpr double frame_period = 1.0 / 30;
constexpr int remembered = 15;  // seconds: 6.7 s after the key frame at 8.3 s

class PlaybackResume : public test_support::clip_suite<30> {
protected:
    // Shows the clip alone in the list with its remembered position, as the
    // index gives it back at the next start; the player opens it.
    static void show_remembered(playing_state& p)
    {
        const auto clip = browsing_test::make_file("clip.mp4", clip_folder());
        clip->properties.set_int(prop::media_position, remembered);
        p.show({clip});
    }

    // Plays `seconds` with the display at 30 Hz: the player's passes, the
    // animation tick and the drawing of the frame.
    static void play_for(playing_state& p, double seconds)
    {
        render::canvas bare;
        render::media_canvas sink(bare);
        for (double played = 0; played < seconds; played += frame_period)
            p.play_frame(frame_period, sink, {160, 120});
    }

    // Runs the player's passes with the clock standing, as its threads run
    // far faster than the picture moves, until the clock no longer holds at
    // the position (the sound reached the card, or the clock runs on its
    // own) and a frame is decoded, at most 300.
    static void settle(playing_state& p)
    {
        for (int i = 0; i < 300 && (p.clock.hold || p.player.frame_time() == 0.0); ++i)
            p.player_passes();
    }
};

TEST_F(PlaybackResume, AClipLeftPlayingPlaysOnFromItsPositionWithAndWithoutASoundDevice)
{
    for (const bool device : {true, false}) {
        SCOPED_TRACE(device ? "SoundOnTheDevice" : "SoundWithoutADevice");
        playing_state p;
        p.device.set_available(device);
        show_remembered(p);
        ASSERT_TRUE(p.state.media().plays()) << "a shown clip starts playing";
        settle(p);
        play_for(p, frame_period);
        const double first = p.state.media().video_frame_time();
        EXPECT_NEAR(first, remembered, 2 * frame_period) << "the first frame drawn is the one at the position";
        play_for(p, 2);
        EXPECT_TRUE(p.state.media().plays());
        EXPECT_NEAR(p.state.media().video_frame_time(), first + 2, 0.15) << "the picture moves on";
    }
}

}  // namespace playback_resume_test
