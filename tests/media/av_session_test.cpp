// Tests of the playback session: where a file starts, what a seek queues,
// how far the read step reads ahead, and the media snapshot.
#include "media/av_session.h"

#include "media/av_clock.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "platform/event.h"
#include "player_rig.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cerrno>

namespace {

// Drives a real session and its clock by hand on fixture files: a test opens a file, calls
// read_step itself in place of a reading thread, and then looks at the queues, the events and the
// clock. The session works on the rig's clock, so what open and seek do to playback is read from
// there. Packets arrive only after a successful open, and a seek replaces what is queued with
// flush markers.
struct session_rig {
    // No test moves this time on, so clock readings can be compared exactly.
    double now = 100;
    // The function keeps the rig's address, so a rig must stay where it was built. The clock also
    // has to be declared before the session, which is constructed from it.
    te::av_clock clock{[this] { return now; }};
    te::av_session session{clock};
    platform::event video_event;
    platform::event audio_event;
};

TEST(AvSession, StartsAtTheStoredPositionOnlyInsideTheFile)
{
    struct row {
        const char* name;
        int start;
        bool seeks;
    };
    // The file lasts about 60 seconds. A start of 52 leaves only 8 and 3 lies too near the
    // beginning, so both play from 0; 30 is used as it stands.
    const row rows[] = {
        {"Zero", 0, false},
        {"InsideTheFirstFiveSeconds", 3, false},
        {"EightBeforeTheEnd", 52, false},
        {"Middle", 30, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        session_rig rig;
        ASSERT_TRUE(rig.session.open(player_fixture("long.mkv"), r.start, /*play=*/true));
        EXPECT_EQ(rig.clock.state, te::av_clock::state_playing);
        // A start position is reached by a seek, which holds the clock at the target; without one
        // the clock is not held and reads 0.
        EXPECT_EQ(rig.clock.hold.load(), r.seeks);
        EXPECT_DOUBLE_EQ(rig.clock.time(), r.seeks ? r.start : 0.0);
        EXPECT_EQ(rig.session.file_kind(), te::av_session::kind_video);
        EXPECT_NEAR(rig.session.end_time() - rig.session.start_time(), 60, 0.6);
    }
}

TEST(AvSession, OpensPausedAndUsesTheWantedStreamOnce)
{
    session_rig rig;
    rig.clock.wanted_audio_stream = 1;
    ASSERT_TRUE(rig.session.open(av_fixture_file("steps.mkv"), 0, /*play=*/false));
    EXPECT_EQ(rig.clock.state, te::av_clock::state_paused);
    // Opening uses up the wish and puts back -1, so a stream chosen for one file does not carry
    // over to the next.
    EXPECT_EQ(rig.clock.wanted_audio_stream, -1);
    EXPECT_EQ(rig.clock.wanted_video_stream, -1);
    EXPECT_TRUE(rig.session.has_audio());
    EXPECT_EQ(rig.session.audio_sample_rate(), 22050);
    const te::av_media_info info = rig.session.media_info();
    EXPECT_TRUE(info.has_video);
    EXPECT_TRUE(info.has_audio);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(info.video_size, (pix::sizei{160, 120}));
    ASSERT_EQ(info.audio_streams.size(), 1u);
    EXPECT_EQ(info.audio_streams[0].title, "Tone track");
}

TEST(AvSession, FailedOpenLeavesTheClockAlone)
{
    session_rig rig;
    // Both opens below ask to play, so a clock touched before the failure would show as playing or
    // lose its held time of 4.
    rig.clock.state = te::av_clock::state_paused;
    rig.clock.held_time = 4;
    EXPECT_FALSE(rig.session.open(player_fixture("missing.mkv"), 0, true));
    EXPECT_FALSE(rig.session.open(te::file_path(std::string(TSV_FIXTURES_DIR) + "/player/make-fixtures"), 0, true));
    EXPECT_EQ(rig.clock.state, te::av_clock::state_paused);
    EXPECT_DOUBLE_EQ(rig.clock.held_time, 4);
    EXPECT_EQ(rig.session.media_info().video_streams.size(), 0u);
}

TEST(AvSession, SeeksQueueOneFlushMarkerPerStreamUnlessTooClose)
{
    session_rig rig;
    ASSERT_TRUE(rig.session.open(av_fixture_file("steps.mkv"), 0, true));
    (void)rig.session.read_step(rig.video_event, rig.audio_event);
    // More than one packet must be waiting, or the fall to a single entry after the seek would
    // prove nothing.
    ASSERT_GT(rig.session.video_packets().size(), 1u);

    // Size alone is not enough, as the one entry could be a data packet; it must also be the
    // marker.
    const auto only_markers = [&] {
        return rig.session.video_packets().size() == 1 && rig.session.video_packets().front_is_flush()
               && rig.session.audio_packets().size() == 1 && rig.session.audio_packets().front_is_flush();
    };
    rig.session.seek(5.0, false);
    EXPECT_TRUE(only_markers());
    EXPECT_TRUE(rig.clock.hold);
    EXPECT_FALSE(rig.clock.reanchor_request);  // with sound the audio thread anchors
    EXPECT_DOUBLE_EQ(rig.clock.time(), 5.0);

    (void)rig.session.read_step(rig.video_event, rig.audio_event);
    // The read step has put packets behind the markers, so a seek carried out here would clear
    // them and leave only markers again.
    rig.session.seek(5.05, false);  // within 0.1 s of the held 5.0: nothing
    EXPECT_FALSE(only_markers());
    EXPECT_DOUBLE_EQ(rig.clock.held_time, 5.0);

    rig.session.seek(0.0, false);
    (void)rig.session.read_step(rig.video_event, rig.audio_event);
    // This is also just 0.05 s from the held time, like the seek that was ignored; it goes through
    // because the target itself is below 0.1.
    rig.session.seek(0.05, false);  // below 0.1 s a seek always happens
    EXPECT_TRUE(only_markers());
    EXPECT_DOUBLE_EQ(rig.clock.held_time, 0.05);
}

TEST(AvSession, VideoOnlySeekAsksTheNextFrameToAnchorUnlessPaused)
{
    session_rig rig;
    ASSERT_TRUE(rig.session.open(player_fixture("long.mkv"), 0, true));
    rig.session.seek(20, /*paused=*/true);
    // While paused no frame is asked to restart the clock. There is no sound in this file, so when
    // playing that falls to the next video frame.
    EXPECT_FALSE(rig.clock.reanchor_request);
    rig.session.seek(30, /*paused=*/false);
    EXPECT_TRUE(rig.clock.reanchor_request);
    // Two seeks leave one marker, as the second clears the first one's. The absent audio stream
    // gets none.
    EXPECT_EQ(rig.session.video_packets().size(), 1u);
    EXPECT_EQ(rig.session.audio_packets().size(), 0u);
}

TEST(AvSession, ReadStepKeepsEachQueueFedUpToEightPackets)
{
    {
        SCOPED_TRACE("AudioOnly");
        session_rig rig;
        ASSERT_TRUE(rig.session.open(player_fixture("tone44.m4a"), 0, true));
        EXPECT_TRUE(rig.session.read_step(rig.video_event, rig.audio_event));
        EXPECT_EQ(rig.session.audio_packets().size(), 8u);
        // A step that finds the queue full still succeeds and adds nothing.
        EXPECT_TRUE(rig.session.read_step(rig.video_event, rig.audio_event));
        EXPECT_EQ(rig.session.audio_packets().size(), 8u);
        EXPECT_TRUE(rig.audio_event.try_wait());
        EXPECT_FALSE(rig.video_event.try_wait());
        EXPECT_EQ(rig.session.file_kind(), te::av_session::kind_audio);
    }
    {
        SCOPED_TRACE("VideoOnly");
        session_rig rig;
        ASSERT_TRUE(rig.session.open(player_fixture("long.mkv"), 0, true));
        (void)rig.session.read_step(rig.video_event, rig.audio_event);
        EXPECT_EQ(rig.session.video_packets().size(), 8u);
    }
    {
        SCOPED_TRACE("ToTheEnd");
        session_rig rig;
        ASSERT_TRUE(rig.session.open(player_fixture("tone96.mka"), 0, true));
        // The limit stops the test from hanging should the end never be reported.
        int reads = 0;
        // Emptying the queue after each step is what lets reading go on: with eight packets left
        // waiting, the steps would succeed without ever reaching the end.
        while (rig.session.read_step(rig.video_event, rig.audio_event) && reads++ < 1000)
            while (rig.session.audio_packets().pop()) {
            }
        EXPECT_TRUE(rig.session.input_ended());
        // Reading again after the end gives the same plain answer, ENODATA, rather than starting
        // over.
        const auto ended = rig.session.read_step(rig.video_event, rig.audio_event);
        EXPECT_EQ(ended.error().error, ENODATA);
    }
}

TEST(AvSession, CloseInputReleasesTheFileAndTimes)
{
    session_rig rig;
    ASSERT_TRUE(rig.session.open(av_fixture_file("steps.mkv"), 0, true));
    (void)rig.session.read_step(rig.video_event, rig.audio_event);
    rig.session.close_input();
    EXPECT_EQ(rig.session.file_kind(), te::av_session::kind_closed);
    EXPECT_TRUE(rig.session.video_packets().empty());
    EXPECT_TRUE(rig.session.audio_packets().empty());
    EXPECT_DOUBLE_EQ(rig.session.end_time(), 0);
    // With the input closed a read step fails, so a loop around it ends.
    EXPECT_FALSE(rig.session.read_step(rig.video_event, rig.audio_event));
}

// The cores this process may run on (FFmpeg counts the same).
int usable_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores in the calling thread's affinity mask, which can be fewer than the machine
    // has. If the call fails, 1 is assumed and the test expects a single decoding thread.
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The player decodes video on FFmpeg's threads, so that a large clip keeps
// up on a busy machine; the grab decoders (thumbnails, previews,
// conversion) decode on one thread each, as many of them run at once.
TEST(AvSession, ThePlayersVideoDecoderUsesTheCoresAndTheGrabDecodersOne)
{
    session_rig rig;
    ASSERT_TRUE(rig.session.open(av_fixture_file("steps.mkv"), 0, /*play=*/false));
    if (usable_cores() > 1)
        EXPECT_GT(rig.session.video_decode_threads(), 1);
    else
        EXPECT_EQ(rig.session.video_decode_threads(), 1);

    te::av_format format;
    ASSERT_TRUE(format.open(av_fixture_file("steps.mkv")));
    te::av_decode grab;
    ASSERT_TRUE(grab.open(format, /*software_only=*/true, -1, -1, te::decode_threads::one));
    EXPECT_EQ(grab.video_threads(), 1);
    grab.close();
    // The count belongs to the open decoder, so it falls to 0 on closing.
    EXPECT_EQ(grab.video_threads(), 0);
}

}  // namespace
