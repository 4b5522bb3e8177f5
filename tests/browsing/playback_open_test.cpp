// Play asked for while the shown clip is still opening, on a real player
// over the browsing state: the first clip of a run takes the player longest
// to open (FFmpeg's libraries load), and a play or pause key pressed
// meanwhile was lost; and the ticks of the timer meanwhile.
#include "browsing_fixture.h"

#include "support/test_clip.h"

#include <gtest/gtest.h>

namespace playback_open_test {

using browsing_test::playing_state;

class PlayWhileOpening : public test_support::clip_suite<3> {
protected:
    // Shows the clip alone in the list: the player is asked to open it and
    // has not yet run the open.
    static void show_clip(playing_state& p)
    {
        p.show({browsing_test::make_file("clip.mp4", clip_folder())}, /*opened=*/false);
    }
};

// Each press of play or pause made before the player has told the open
// counts, whether the clip was asked to open playing (as at the start of a
// run, or after a play) or paused (after a pause); an odd number of presses
// leaves the slideshow running.
TEST_F(PlayWhileOpening, PressesBeforeTheOpenIsToldCountOnceOpen)
{
    const struct {
        bool opens_playing;
        int presses;
        bool plays;
    } cases[] = {{false, 0, false}, {false, 1, true}, {false, 2, false},
                 {true, 0, true},   {true, 1, true},  {true, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opens_playing << " " << c.presses);
        playing_state p;
        p.state.media().set_play_requested(c.opens_playing);
        show_clip(p);
        ASSERT_FALSE(p.queues.commands.empty()) << "the open waits for the player";
        for (int press = 0; press < c.presses; ++press)
            p.state.playback().toggle_play();
        p.queues.run_commands(p.player);
        p.async.run_ui();
        ASSERT_TRUE(p.state.media().is_open());
        EXPECT_EQ(p.state.media().plays(), c.plays);
        EXPECT_EQ(p.state.media().slideshow(), c.presses == 1);
    }
}

// The player plays the clip from the moment it opens it, and the clip's end
// reaches this thread only with the open's reply: the timer's ticks between
// the two leave it playing (they paused it at its start, taking its end for 0).
TEST_F(PlayWhileOpening, TicksBetweenTheOpenAndItsReplyLeaveTheClipPlaying)
{
    playing_state p;
    p.options.auto_play = 1;
    show_clip(p);
    p.queues.run_commands(p.player);
    ASSERT_EQ(p.clock.state, te::av_clock::state_playing) << "the player plays what it opened";
    for (int tick = 0; tick < 10; ++tick)
        p.state.playback().timer_tick();
    p.queues.run_commands(p.player);
    p.async.run_ui();
    EXPECT_TRUE(p.state.media().plays());
}

}  // namespace playback_open_test
