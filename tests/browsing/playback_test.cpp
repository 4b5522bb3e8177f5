// Playback and the slideshow of the browsing state over time: the
// animation rate, the fades, the slideshow's step, the end of playback,
// play and pause, and letting go of the shown file around a command.
#include "browsing_fixture.h"

#include "metadata/property_key.h"
#include "platform/event.h"
#include "render/canvas.h"
#include "shell/media_release_guard.h"
#include "support/temp_folder.h"
#include "views/texture_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using browsing_test::browsing;
using browsing_test::make_file;

TEST(AnimationRate, FollowsTheDisplayHalvedAboveThirtyWithinTwentyToThirty)
{
    const struct {
        int hz, rate, period;
    } cases[] = {{60, 30, 33}, {50, 25, 40}, {35, 20, 50}, {144, 30, 33}, {24, 24, 41}, {0, 30, 33}, {-1, 30, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(te::animation_rate(c.hz), c.rate);
        EXPECT_EQ(te::animation_period_ms(c.hz), c.period);
    }
}

TEST(AnimationRate, WhileAVideoPlaysTicksTwiceAFrameAtMostOneHundredTwentyASecond)
{
    const struct {
        int hz;
        double fps;
        int period;
    } cases[] = {{60, 30, 16}, {50, 30, 16}, {60, 25, 20}, {60, 60, 9},  {60, 240, 9},    {60, 1e300, 9},
                 {60, 10, 33}, {50, 12, 40}, {60, 0, 33},  {60, -1, 33}, {60, 1e-300, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(te::playback_period_ms(c.hz, c.fps), c.period);
    }
}

TEST(AnimationTick, PeriodIsTheFramePeriodOnlyWhileSomethingMoves)
{
    browsing b;
    EXPECT_FALSE(b.state.playback().animation_tick(60));
    EXPECT_EQ(b.state.fades().period(), 100);
    b.state.aim_fade(te::view_fade::controls, 255);
    EXPECT_TRUE(b.state.playback().animation_tick(60));
    EXPECT_EQ(b.state.fades().period(), 33);
    EXPECT_TRUE(b.context.events.repaint.try_wait());
}

// The fade of a display element, stepped tick by tick from `from` to `to`
// at pace 365.
std::vector<int> fade_steps(int from, int to)
{
    auto element = te::texture_state::make_for_picture({}, true);
    element->fade = {from, to, 365};
    std::vector<int> seen;
    while (element->step())
        seen.push_back(element->fade.current);
    return seen;
}

TEST(ElementFade, RunsTheExactSequenceBothWays)
{
    EXPECT_EQ(fade_steps(0, 255),
              (std::vector<int>{79, 133, 171, 197, 215, 227, 236, 242, 246, 249, 251, 252, 253, 254, 255}));
    EXPECT_EQ(fade_steps(255, 0), (std::vector<int>{177, 123, 86, 60, 42, 30, 22, 16, 12, 9, 7, 6, 5, 4, 0}));
}

TEST(ElementFade, StartsAtZeroWithAnimationsAndOpaqueWithout)
{
    EXPECT_EQ(te::texture_state::make_visualisation(/*animate=*/true)->fade.current, 0);
    EXPECT_EQ(te::texture_state::make_visualisation(/*animate=*/false)->fade.current, 255);
}

// Five photos a-e listed in one group, and a clip, with the first photo
// shown.
class Slideshow : public testing::Test {
protected:
    void SetUp() override
    {
        te::item_set listed;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
            listed.files.push_back(make_file(name));
        b.state.selection().show(listed, te::search_t{});
        b.state.navigation().show_view(te::view_mode::items);
        b.state.selection().select(listed.files.front(), false, false);
        b.options.slideshow_delay = 3;
    }

    std::string shown() const
    {
        const auto& item = b.state.media().shown_item();
        return item ? item->name.c_str() : "";
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            b.state.playback().timer_tick();
    }

    browsing b;
};

TEST_F(Slideshow, PlayStartsOnThePhotoAfterTheFocusAndStepsAfterTwentyFiveTicks)
{
    b.options.auto_play = 0;
    std::vector<std::shared_ptr<te::drawable_item>> none;
    b.state.selection().select_items(none, false);
    b.state.selection().select(b.state.selection().items().files[1], true, false);  // focus b, nothing selected
    b.state.selection().select(b.state.selection().items().files[1], true, false);
    ASSERT_TRUE(b.state.selection().selected().files.empty());

    b.state.playback().toggle_play();
    EXPECT_EQ(shown(), "c.jpg");
    EXPECT_TRUE(b.state.media().slideshow());
    EXPECT_EQ(b.options.auto_play.load(), 1);

    ticks(24);
    EXPECT_EQ(shown(), "c.jpg") << "the ticks must exceed 24";
    ticks(1);
    EXPECT_EQ(shown(), "d.jpg");
    EXPECT_EQ(b.state.media().slideshow_ticks(), 0);
}

TEST_F(Slideshow, RepeatModeDecidesTheStep)
{
    const struct {
        int mode;
        const char* after;
        bool runs;
    } cases[] = {{0, "a.jpg", false}, {1, "b.jpg", true}, {2, "a.jpg", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        b.state.selection().select(b.state.selection().items().files[0], false, false);
        b.state.media().start_slideshow();
        b.options.auto_play = c.mode;
        ticks(25);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(b.state.media().slideshow(), c.runs);
        b.state.media().stop_slideshow();
    }
}

// A running command or context menu (the command depth) ends the run; a
// tool bar's menu alone (the interaction depth) lets it go on.
TEST_F(Slideshow, NoStepWhileACommandRunsButStepsWhileAMenuIsOpen)
{
    struct held {
        std::atomic<std::int32_t> te::job_counters::*depth;
        const char* after;
        bool runs;
    };
    for (const held& c : {held{&te::job_counters::command_depth, "a.jpg", false},
                          held{&te::job_counters::interaction_depth, "b.jpg", true}}) {
        b.state.selection().select(b.state.selection().items().files[0], false, false);
        b.state.media().start_slideshow();
        b.options.auto_play = 1;
        b.context.jobs.*c.depth = 1;
        ticks(25);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(b.state.media().slideshow(), c.runs);
        b.context.jobs.*c.depth = 0;
        b.state.media().stop_slideshow();
    }
}

// A video shown and playing at its end (10 s): the clock reads 10 and its
// last frame is on screen (the null player's frame, at 0 s).
class EndOfPlayback : public testing::Test {
protected:
    void SetUp() override { list({"clip.mp4", "next.jpg"}); }

    // Lists `names`, the first shown and playing at its end.
    void list(std::initializer_list<const char*> names)
    {
        te::item_set listed;
        for (const char* name : names)
            listed.files.push_back(make_file(name));
        b.state.selection().show(listed, te::search_t{});
        b.state.navigation().show_view(te::view_mode::items);
        b.state.selection().select(listed.files.front(), false, false);
        te::av_media_info info;
        info.has_video = true;
        info.start = 0.5;
        info.end = 10;
        b.state.media().set_info(info);
        b.clock.set_media_path(listed.files.front()->path());
        b.clock.state = te::av_clock::state_playing;
        b.clock.anchor(10.0);
        b.state.media().set_video_frame_time(0.0);
        b.queues.commands.clear();
    }

    browsing b;
};

TEST_F(EndOfPlayback, PausesRewindsAndAdvancesByTheRepeatMode)
{
    const struct {
        int mode;
        const char* shown;
    } cases[] = {{1, "next.jpg"}, {0, "clip.mp4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        b.options.auto_play = c.mode;
        b.state.playback().timer_tick();
        ASSERT_GE(b.queues.commands.size(), 1u) << "pause and rewind";
        EXPECT_EQ(std::string(b.state.media().shown_item()->name.c_str()), c.shown);
    }
}

// The step of repeat mode 1 wraps round the list: a clip listed alone comes
// back to itself, and the slideshow ends with it paused at its start (a
// slideshow left running over the paused clip showed "pause" on the
// toolbar's button and "play" on the side panel's).
TEST_F(EndOfPlayback, AClipListedAloneEndsTheSlideshow)
{
    list({"clip.mp4"});
    b.options.auto_play = 1;
    b.state.media().start_slideshow();
    b.state.playback().timer_tick();
    ASSERT_EQ(b.queues.commands.size(), 1u) << "pause and rewind";
    EXPECT_STREQ(b.state.media().shown_item()->name.c_str(), "clip.mp4");
    EXPECT_FALSE(b.state.media().slideshow());
}

// A last frame that is never drawn (a hidden window) ends playback half a
// second after it came.
TEST_F(EndOfPlayback, AnUndrawnLastFrameEndsPlaybackHalfASecondLater)
{
    b.options.auto_play = 0;
    b.state.media().set_video_frame_time(-1.0);
    for (int tick = 0; tick < 4; ++tick)
        b.state.playback().timer_tick();
    EXPECT_TRUE(b.queues.commands.empty());
    b.state.playback().timer_tick();
    EXPECT_EQ(b.queues.commands.size(), 1u) << "pause and rewind";
}

TEST_F(EndOfPlayback, BeforeTheEndNothingHappens)
{
    b.clock.anchor(9.5);
    b.options.auto_play = 1;
    b.state.playback().timer_tick();
    EXPECT_TRUE(b.queues.commands.empty());
    EXPECT_EQ(std::string(b.state.media().shown_item()->name.c_str()), "clip.mp4");
}

// The player's thread sets the clock playing when it opens a clip, before
// the open's reply brings the clip's length: ticks between the two leave the
// clip playing (they paused it at its start, its end taken for 0).
TEST_F(EndOfPlayback, AClipWhoseOpenIsNotYetToldHasNotEnded)
{
    b.state.media().clear_playback();
    b.clock.anchor(0.2);
    b.options.auto_play = 1;
    for (int tick = 0; tick < 10; ++tick)
        b.state.playback().timer_tick();
    EXPECT_TRUE(b.queues.commands.empty());
    EXPECT_STREQ(b.state.media().shown_item()->name.c_str(), "clip.mp4");
}

TEST_F(EndOfPlayback, PlayPausesAndStopsTheSlideshow)
{
    b.state.media().start_slideshow();
    b.state.playback().toggle_play();
    EXPECT_FALSE(b.state.media().slideshow());
    EXPECT_FALSE(b.state.media().play_requested());
    EXPECT_EQ(b.queues.commands.size(), 1u) << "the pause";
}

TEST_F(EndOfPlayback, PlayOnAPausedVideoKeepsRepeatTwoAndResumes)
{
    b.clock.state = te::av_clock::state_paused;
    b.options.auto_play = 2;
    b.state.playback().toggle_play();
    EXPECT_EQ(b.options.auto_play.load(), 2);
    EXPECT_TRUE(b.state.media().slideshow());
    EXPECT_TRUE(b.state.media().play_requested());
    EXPECT_EQ(b.queues.commands.size(), 1u) << "the play";
}

TEST(PlayControl, NothingToPlayAmongFoldersAndDocuments)
{
    browsing b;
    te::item_set listed;
    listed.files.push_back(make_file("notes.txt"));
    b.state.selection().show(listed, te::search_t{});
    b.state.playback().toggle_play();
    EXPECT_FALSE(b.state.media().slideshow());
    EXPECT_TRUE(b.context.events.repaint.try_wait());
}

// A release wait that runs what the player and the preview thread were
// asked, on a real player, before it looks at the events; or runs nothing
// (a hung player) and gives up at once.
class staged_release_wait final : public te::release_wait_i {
public:
    staged_release_wait(browsing& b, te::av_player* player) : m_b(b), m_player(player) {}
    platform::result<void> wait(platform::event& player_done, platform::event& preview_done) override
    {
        ++waits;
        if (m_player) {
            m_b.queues.run_commands(*m_player);
            m_b.queues.run_previews();
        }
        te::blocking_release_wait bounded(m_b.context.events.exit, 0);
        return bounded.wait(player_done, preview_done);
    }
    int waits = 0;

private:
    browsing& m_b;
    te::av_player* m_player;
};

// A playing video whose file exists in a temporary folder.
class ReleaseGuard : public testing::Test {
protected:
    void SetUp() override
    {
        path = folder.path() + "/clip.mp4";
        std::ofstream(path) << "not really a video";
        clip = make_file("clip.mp4", folder.path());
        te::item_set listed;
        listed.files.push_back(clip);
        b.state.selection().show(listed, te::search_t{});
        b.state.selection().select(clip, false, false);
        te::av_media_info info;
        info.has_video = true;
        info.end = 100;
        b.state.media().set_info(info);
        b.clock.set_media_path(clip->path());
        b.clock.state = te::av_clock::state_playing;
        b.state.media().set_last_position(41.5);
        b.queues.commands.clear();
        b.queues.previews.clear();
    }

    test_support::temp_folder folder;
    std::string path;
    std::shared_ptr<te::file_item> clip;
    browsing b;
    te::app_context player_context{std::make_unique<platform::null_secret_backend>()};
    te::fake_audio_output device;
    te::av_player player{player_context, b.clock, [] {}, device};
};

TEST_F(ReleaseGuard, ReleasesThenReopensAFileThatStillExists)
{
    staged_release_wait wait(b, &player);
    b.state.playback().set_release_wait(wait);
    const std::size_t loads_before = b.async.flag_reads.size();
    {
        te::media_release_guard guard(b.state);
        EXPECT_TRUE(guard.released());
        EXPECT_EQ(wait.waits, 1);
        EXPECT_EQ(b.context.jobs.media_release_guards.load(), 1);
        EXPECT_EQ(clip->properties.get_int(prop::media_position, -1), 41);
        EXPECT_TRUE(b.queues.commands.empty());
    }
    EXPECT_EQ(b.context.jobs.media_release_guards.load(), 0);
    EXPECT_EQ(b.state.media().shown_item(), clip);
    EXPECT_EQ(b.queues.commands.size(), 1u) << "opened again where it stood";
    EXPECT_EQ(b.async.flag_reads.size(), loads_before + 1) << "the list is loaded again";
}

TEST_F(ReleaseGuard, ClosesTheDisplayWhenTheFileIsGone)
{
    staged_release_wait wait(b, &player);
    b.state.playback().set_release_wait(wait);
    const std::size_t loads_before = b.async.flag_reads.size();
    {
        te::media_release_guard guard(b.state);
        std::remove(path.c_str());  // the command moved it away
    }
    // The display was closed and is rebuilt from the selection until the
    // reload lists the folder without the file; the player never plays it.
    EXPECT_EQ(b.async.flag_reads.size(), loads_before + 1) << "the list is loaded again";
    b.queues.run_commands(player);
    EXPECT_EQ(b.clock.state.load(), te::av_clock::state_closed);
    EXPECT_EQ(clip->properties.get_int(prop::media_position, -1), 41);
}

TEST_F(ReleaseGuard, AHungPlayerIsReportedAndNeverWaitedForEndlessly)
{
    staged_release_wait wait(b, nullptr);
    b.state.playback().set_release_wait(wait);
    te::media_release_guard guard(b.state);
    EXPECT_FALSE(guard.released());
}

TEST(ReleaseGuardIdle, WithoutOpenMediaWaitsForNothing)
{
    browsing b;
    staged_release_wait wait(b, nullptr);
    b.state.playback().set_release_wait(wait);
    {
        te::media_release_guard guard(b.state);
        EXPECT_TRUE(guard.released());
    }
    EXPECT_EQ(wait.waits, 0);
}

}  // namespace
