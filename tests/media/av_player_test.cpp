// Tests of the player: its commands, the per-tick calls, and the sound path
// through the fake device, driven pass by pass on a hand-moved clock.
#include "media/av_player.h"

#include "foundation/error_log.h"
#include "media/av_decode.h"
#include "media/audio_ring.h"
#include "metadata/image.h"
#include "player_rig.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// True when some sample of 16-bit `pcm` is louder than 1000.
bool loud(const std::vector<std::uint8_t>& pcm)
{
    // Samples are little-endian, and the cast restores the sign: bytes 18 FC make FC18, which is
    // -1000 and so not yet loud. The bound i + 1 skips an odd last byte, and an empty buffer
    // counts as quiet.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        if (std::abs(static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8)) > 1000)
            return true;
    return false;
}

// The names of this process's threads, as a debugger or `ps -L` shows them.
std::set<std::string> thread_names()
{
    std::set<std::string> names;
    // Linux keeps one folder per thread here. A thread may end between the listing and the read;
    // its name then cannot be read and is left out.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.insert(name);
    }
    return names;
}

// Answering yes lets with_frame hand over packed YUV, which the tests check through the buffer's
// packed_yuv flag.
struct yuv_sink final : te::frame_sink_i {
    bool supports_packed_yuv() const override { return true; }
};

TEST(AvPlayer, RunsQueuedCommandsInOrderInOnePassAndSurvivesAThrow)
{
    player_rig rig;
    std::vector<int> ran;
    // The counter is shared by the whole process and other tests may have raised it, so the
    // difference is compared.
    const auto before = te::exception_count.load();
    rig.player.post_command([&](te::av_player&) { ran.push_back(1); });
    rig.player.post_command([](te::av_player&) { throw std::runtime_error("bad command"); });
    rig.player.post_command([&](te::av_player&) { ran.push_back(3); });
    // No player threads run in this test. The pass runs the queue on the test's own thread, so the
    // commands may capture locals by reference and their effects can be checked right after.
    rig.player.read_pass();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(te::exception_count.load(), before + 1);
    // An empty queue shows that the one pass took all three commands, including the one after the
    // throw.
    EXPECT_FALSE(rig.player.pop_command());
}

TEST(AvPlayer, CloseWithoutASessionStillResetsAndCompletes)
{
    player_rig rig;
    // The clock is given leftovers by hand, so the zeros checked below can only come from close.
    rig.clock.held_time = 3;
    rig.clock.start_offset = 9;
    int completed = 0;
    rig.player.close([&] { ++completed; });
    // The completion has run by the time close returns, even with nothing to close.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(rig.state_changes, 0);  // the clock was closed already
    EXPECT_DOUBLE_EQ(rig.clock.held_time, 0);
    EXPECT_DOUBLE_EQ(rig.clock.start_offset, 0);

    // The state is set by hand, still without a session. Close must announce the move from paused
    // to closed, although it had nothing to announce the first time.
    rig.clock.state = te::av_clock::state_paused;
    rig.player.close();
    EXPECT_EQ(rig.state_changes, 1);
    EXPECT_EQ(rig.clock.state, te::av_clock::state_closed);
}

TEST(AvPlayer, FailedOpenReportsThroughItsCompletionWithAnEmptySnapshot)
{
    player_rig rig;
    // A good file is opened first, so the empty session and snapshot below show that a failed open
    // discards the old file and does not fall back to it.
    ASSERT_TRUE(rig.player.open(player_fixture("clip.mp4"), 0, true));
    int calls = 0;
    // open_command only builds the command. The open and its completion both happen in the next
    // read pass, which is why the count can be checked straight after it.
    rig.player.post_command(te::av_player::open_command(player_fixture("missing.mp4"), 0, true,
                                                    [&](bool opened, const te::av_media_info& info) {
                                                        ++calls;
                                                        EXPECT_FALSE(opened);
                                                        EXPECT_FALSE(info.has_video);
                                                    }));
    rig.player.read_pass();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.player.session(), nullptr);
    const te::av_media_info info = rig.player.media_info();
    EXPECT_TRUE(info.video_streams.empty());
    EXPECT_DOUBLE_EQ(info.end, 0);
    EXPECT_EQ(info.video_size, (pix::sizei{0, 0}));
    EXPECT_EQ(rig.clock.state, te::av_clock::state_closed);

    // The same player then opens a good file, so a failure must leave it usable.
    rig.player.post_command(te::av_player::open_command(player_fixture("clip.mp4"), 0, true,
                                                    [&](bool opened, const te::av_media_info& i) {
                                                        ++calls;
                                                        EXPECT_TRUE(opened);
                                                        EXPECT_EQ(i.video_size, (pix::sizei{64, 48}));
                                                    }));
    rig.player.read_pass();
    EXPECT_EQ(calls, 2);
}

// The first `keep` bytes of the committed fixture `from`, as `name` in `folder`.
std::string cut_copy(const test_support::temp_folder& folder, const te::file_path& from, std::size_t keep,
                     const char* name)
{
    // The smaller of the two sizes is used because resize would otherwise pad a short file with
    // zero bytes.
    std::string bytes = test_support::read_file(from.str());
    bytes.resize(std::min(bytes.size(), keep));
    return folder.write(name, bytes);
}

// The length of a FLAC file's "fLaC" mark and metadata blocks: the file
// without its frames.
std::size_t flac_header_length(const std::string& bytes)
{
    // Starts after the four-byte mark. Each block has one head byte, a three-byte big-endian
    // length and then its data. A first block of length 34 moves the position from 4 to 4 + 4 + 34
    // = 42. The checked at() throws if the file ends too early, so the loop cannot run past the
    // data.
    std::size_t at = 4;
    for (;;) {
        const auto head = static_cast<unsigned char>(bytes.at(at));
        const std::size_t length = static_cast<unsigned char>(bytes.at(at + 1)) << 16 |
                                   static_cast<unsigned char>(bytes.at(at + 2)) << 8 |
                                   static_cast<unsigned char>(bytes.at(at + 3));
        at += 4 + length;
        // The top bit marks the last block. The position has already moved past that block, so the
        // returned length includes it.
        if (head & 0x80)
            return at;
    }
}

TEST(AvPlayer, AFileThatHoldsNoFramesFailsToOpenWithItsReasonAndLeavesTheClockClosed)
{
    test_support::temp_folder folder;
    const std::string flac = test_support::read_file(av_fixture_file("tone.flac").str());
    struct row {
        const char* name;
        std::string path;
        const char* reason;
    };
    // The first two files are recognised as media but yield no frames; the third is not recognised
    // at all. Each reason is a fragment to be found in the reported error, not the whole message.
    const row rows[] = {
        {"MatroskaCutAfterOneKilobyte", cut_copy(folder, player_fixture("long.mkv"), 1024, "Matroska.mkv"),
         "no pictures or sound"},
        {"FlacWithoutFrames", cut_copy(folder, av_fixture_file("tone.flac"), flac_header_length(flac), "empty.flac"),
         "no pictures or sound"},
        {"NotMedia", folder.write("words.mp4", "nothing to play here"), "cannot be read"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        player_rig rig;
        // The checks inside the completion would pass silently if it were never called, so this
        // flag proves that it ran.
        bool told = false;
        rig.player.post_command(te::av_player::open_command(te::file_path(r.path), 0, true,
                                                            [&](bool opened, const te::av_media_info& info) {
                                                                told = true;
                                                                EXPECT_FALSE(opened);
                                                                EXPECT_NE(info.error.find(r.reason), std::string::npos)
                                                                    << info.error;
                                                            }));
        rig.passes(3);
        EXPECT_TRUE(told);
        EXPECT_EQ(rig.player.session(), nullptr);
        EXPECT_EQ(rig.clock.state, te::av_clock::state_closed);
        EXPECT_DOUBLE_EQ(rig.clock.time(), 0.0) << "no clock counting in silence";
    }
}

// The player asks at each open whether the video may decode on the
// hardware device. Allowed, it decodes there, or, where no device answers,
// in software after one log line; not allowed (or never told) it never
// asks for the device. Either way the frames come.
TEST(AvPlayer, AsksAtEachOpenWhetherTheVideoMayDecodeOnTheHardware)
{
    struct road {
        const char* name;
        bool told;
        bool allowed;
    };
    for (const road& r : {road{"never told", false, false}, road{"not allowed", true, false},
                          road{"allowed", true, true}}) {
        SCOPED_TRACE(r.name);
        player_rig rig;
        int asked = 0;
        // The "never told" row installs no callback at all, which tests the player's own default
        // and not a callback that answers no.
        if (r.told)
            rig.player.set_hardware_decoding([&] {
                ++asked;
                return r.allowed;
            });
        // The log is shared and keeps earlier text. Cutting it at its former length leaves what
        // this open wrote; if it has become shorter, the whole text is searched.
        const std::string before = te::log_stream().text();
        ASSERT_TRUE(rig.player.open(player_fixture("long.mkv"), 0, true));
        const std::string after = te::log_stream().text();
        const std::string logged = after.size() >= before.size() ? after.substr(before.size()) : after;
        EXPECT_EQ(asked, r.told ? 1 : 0);
        const auto session = rig.player.session();
        if (!r.allowed) {
            EXPECT_FALSE(session->video_on_hardware());
        }
        // Whether a hardware device answers depends on the machine, so both outcomes are accepted.
        // What is fixed is the link between them: the log line appears exactly when hardware was
        // allowed but software does the decoding.
        const bool fell_back = r.allowed && !session->video_on_hardware();
        EXPECT_EQ(logged.find(te::no_hw_device_line) != std::string::npos, fell_back);
        rig.passes(3);
        EXPECT_EQ(session->frames().count(), 8);
    }
}

TEST(AvPlayer, UpdateAdvancesFramesOnlyWhilePlaying)
{
    player_rig rig;
    // Both flags start true, so the false values below show that update clears them even without a
    // session.
    bool spectrum = true;
    bool frame = true;
    rig.player.update(spectrum, frame);  // no session
    EXPECT_FALSE(spectrum);
    EXPECT_FALSE(frame);

    ASSERT_TRUE(rig.player.open(player_fixture("long.mkv"), 0, true));
    rig.passes(3);
    auto session = rig.player.session();
    ASSERT_EQ(session->frames().count(), 8);
    EXPECT_DOUBLE_EQ(rig.player.frame_time(), 0.0);

    // At 0.6 s the frame stamped 0.5 is due. The same moment is tried twice, paused and then
    // playing, so the pause alone decides whether the frame advances.
    rig.now += 0.6;
    rig.clock.paused = true;
    rig.player.update(spectrum, frame);
    EXPECT_FALSE(frame);  // frames are waiting, but the clock is paused
    rig.clock.paused = false;
    rig.player.update(spectrum, frame);
    EXPECT_TRUE(frame);
    EXPECT_FALSE(spectrum);
    EXPECT_DOUBLE_EQ(rig.player.frame_time(), 0.5);

    yuv_sink sink;
    te::video_frame_buffer buffer;
    // The fourth argument is the time of the frame already in the buffer. No frame has -1, so the
    // first call writes and returns 0.5. Passing that 0.5 back makes the next call write nothing,
    // until a new size forces the same frame to be written again.
    const std::optional<double> written = rig.player.with_frame(sink, buffer, {64, 48}, -1.0, {64, 48});
    ASSERT_TRUE(written);
    EXPECT_DOUBLE_EQ(*written, 0.5);
    EXPECT_TRUE(buffer.packed_yuv);
    EXPECT_FALSE(rig.player.with_frame(sink, buffer, {64, 48}, *written, {64, 48}));  // already there
    EXPECT_TRUE(rig.player.with_frame(sink, buffer, {32, 32}, *written, {64, 48}));   // size changed

    // The captured picture has the video's own width of 64, although the buffer was last filled at
    // 32 by 32.
    const auto shot = rig.player.capture_frame();
    ASSERT_TRUE(shot) << shot.text();
    EXPECT_EQ(shot->width(), 64u);
}

TEST(AvPlayer, SeekFlushesTheRingAndTheNextFrameAnchorsAFileWithoutSound)
{
    player_rig rig;
    ASSERT_TRUE(rig.player.open(player_fixture("long.mkv"), 0, true));
    rig.passes(2);
    rig.player.post_command([](te::av_player& p) { p.seek(20.0, false); });
    rig.player.read_pass();
    // The seek leaves the clock held: it must not run on while no frame or sound from the new
    // place has arrived.
    EXPECT_TRUE(rig.clock.hold);
    rig.player.video_pass();  // the flush empties the ring; the first frame after it anchors
    rig.passes(2);
    EXPECT_FALSE(rig.clock.hold);
    const double first = rig.player.frame_time();
    EXPECT_NEAR(first, 20.0, 2.0);  // the key frame before 20 s
    // The clock takes the time of the frame really shown, not the requested 20 s. Otherwise it
    // would be ahead of the picture by the distance to the key frame.
    EXPECT_NEAR(rig.clock.time(), first, 1e-9);
}

TEST(AvPlayer, PlayAtTheEndRewindsAndPlayOnAPausedClockResumesWhereItPaused)
{
    player_rig rig;
    ASSERT_TRUE(rig.player.open(player_fixture("long.mkv"), 0, true));
    rig.now += 2;
    rig.player.pause();
    EXPECT_EQ(rig.clock.state, te::av_clock::state_paused);
    // By now 32 s have passed since the open, yet the clock must read 2: time spent paused does
    // not count.
    rig.now += 30;  // a long pause
    rig.player.play();
    EXPECT_EQ(rig.clock.state, te::av_clock::state_playing);
    EXPECT_DOUBLE_EQ(rig.clock.time(), 2.0);
    EXPECT_FALSE(rig.clock.hold);

    // With the clock past the end, play turns into a seek to the start. The clock is held there,
    // and the old packets are gone from the queue.
    rig.now += 100;  // past the end
    rig.player.play();
    EXPECT_TRUE(rig.clock.hold);
    EXPECT_NEAR(rig.clock.time(), rig.player.session()->start_time(), 1e-9);
    EXPECT_EQ(rig.player.session()->video_packets().size(), 1u);  // the flush marker
}

// The end of playback pauses at the start: the grid's bar, drawn when it
// learns of the pause, reads the start, as the picture does a moment later
// (not the end for the second and more the next repaint takes).
TEST(AvPlayer, PausingAtTheEndIsToldWithTheClockAtTheStart)
{
    player_rig rig;
    ASSERT_TRUE(rig.start("long.mkv", 2));
    rig.now += 100;  // past the end
    const double start = rig.player.session()->start_time();
    ASSERT_GT(rig.clock.time(), start + 10);
    std::vector<double> told;
    // The time is read inside the callback, because the order of steps is the point. If pause_at
    // told of the pause before moving the clock, this would record a time past the end, and a
    // check made afterwards would not notice.
    rig.on_state_change = [&] {
        if (rig.clock.state == te::av_clock::state_paused)
            told.push_back(rig.clock.time());
    };
    rig.player.pause_at(start);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_DOUBLE_EQ(told.front(), start);
    EXPECT_EQ(rig.clock.state, te::av_clock::state_paused);
    // These passes let the rewind's flush and new frames go through, and they must not set the
    // paused clock going.
    rig.passes(3);
    EXPECT_DOUBLE_EQ(rig.clock.time(), start) << "and stays there while paused";
}

// What the end of playback posts when the repeat mode repeats the item:
// pause at the start, play.
static void av_player_test_repeat_from_start(player_rig& rig)
{
    // The start time is copied into the command while the session is at hand. Both commands run in
    // the one pass below, so play meets the pause just made, with no frame or sound handled in
    // between.
    rig.player.post_command([start = rig.player.session()->start_time()](te::av_player& p) { p.pause_at(start); });
    rig.player.post_command([](te::av_player& p) { p.play(); });
    rig.pass();
}

TEST(AvPlayer, PlayAfterARewindWhilePausedRunsOnFromTheRewoundPlace)
{
    {
        SCOPED_TRACE("a video without sound");
        player_rig rig;
        ASSERT_TRUE(rig.start("long.mkv", 2));
        rig.now += 100;  // past the end
        av_player_test_repeat_from_start(rig);
        EXPECT_EQ(rig.clock.state, te::av_clock::state_playing);
        EXPECT_FALSE(rig.clock.paused) << "the pause of the rewind ends with play";
        rig.passes(3);
        // The time is sampled after the rewind has settled. One more second by hand must then move
        // the clock by one second, which fails if it is still held or paused.
        const double from = rig.clock.time();
        EXPECT_LT(from, 2.0) << "back at the start";
        rig.now += 1;
        rig.passes(2);
        EXPECT_NEAR(rig.clock.time(), from + 1, 0.05) << "the clock runs again";
    }
    {
        SCOPED_TRACE("a file with sound");
        player_rig rig;
        ASSERT_TRUE(rig.start("tone44.m4a"));
        const double end = rig.player.session()->end_time();
        // The passes decode sound before the card uses up the next half second. The limit of 40
        // rounds is 20 s of play, so a stuck clock ends in the failed assertion below and not in
        // an endless loop.
        for (int i = 0; i < 40 && rig.clock.time() < end; ++i) {
            rig.passes(4);
            rig.play_card(0.5);
        }
        ASSERT_GE(rig.clock.time(), end);
        av_player_test_repeat_from_start(rig);
        EXPECT_FALSE(rig.clock.paused);
        rig.passes(12);  // a second of sound buffered again
        EXPECT_TRUE(rig.device.is_running()) << "the sound plays again";
        rig.play_card(0.5);
        // After half a second of play the clock must lie between 0.3 and 1.0. A clock still at the
        // end of the file would be above that range, and one not following the card would be below
        // it.
        EXPECT_LT(rig.clock.time(), 1.0);
        EXPECT_GT(rig.clock.time(), 0.3) << "the clock follows the card from the start";
    }
}

TEST(AvPlayer, SoundStartsAfterOneSecondAndAnchorsTheClockToTheCard)
{
    player_rig rig;
    // Full volume is set beforehand so that the 0 seen after the start is known to come from the
    // player.
    rig.clock.volume = 1000;
    ASSERT_TRUE(rig.start("tone44.m4a"));
    ASSERT_TRUE(rig.device.is_open());
    EXPECT_EQ(rig.device.rate(), 44100);
    EXPECT_TRUE(rig.device.is_running());
    EXPECT_FALSE(rig.player.ring().cleared());
    EXPECT_EQ(rig.clock.volume, 0);  // the card starts silent until the next tick
    EXPECT_EQ(rig.player.ring().volume(), -10000);

    // Volume 1000 reaches the ring as 0 hundredths of a decibel, which is no reduction; volume 0
    // is -10000.
    rig.clock.volume = 1000;
    rig.play_card(0.5);
    EXPECT_EQ(rig.player.ring().volume(), 0);
    EXPECT_NEAR(rig.clock.time(), 0.5, 0.03);  // the card is half a second in
    EXPECT_GT(rig.player.session()->spectrum().entries().size(), 0u);

    // Playing on through the file: each crossing refills a half, the audio
    // thread running a few passes in each half second (decoding keeps up).
    for (int i = 0; i < 4; ++i) {
        rig.passes(4);
        rig.play_card(0.5);
    }
    EXPECT_NEAR(rig.clock.time(), 2.5, 0.05);
    // Each half of the ring holds one second. After 0.5 + 4 x 0.5 = 2.5 s the card has played the
    // first half, then the second, and is back in the first, which was refilled with the sound
    // from 2.0 on.
    EXPECT_DOUBLE_EQ(rig.player.ring().half_time(te::audio_ring::first_half), 2.0);
    EXPECT_TRUE(loud(rig.device.last_played()));
}

TEST(AvPlayer, OutputRateKeeps44100AndTakes48000OtherwiseAndVolumeFollowsTheCurve)
{
    // The file's rate is on the left and the card's on the right. 44100 is kept as it is; the
    // other rates tried, lower or higher, all become 48000.
    const std::pair<int, int> rates[] = {{44100, 44100}, {22050, 48000}, {96000, 48000}, {48000, 48000}, {8000, 48000}};
    for (const auto& [file, out] : rates)
        EXPECT_EQ(te::output_rate(file), out) << file;
    // The four points fit 10000 x (sqrt(volume / 1000) - 1), rounded. For 500 the root is 0.7071,
    // which gives -2929.
    const std::pair<int, int> volumes[] = {{1000, 0}, {500, -2929}, {1, -9684}, {0, -10000}};
    for (const auto& [volume, centibels] : volumes)
        EXPECT_EQ(te::volume_centibels(volume), centibels) << volume;

    player_rig rig;
    ASSERT_TRUE(rig.player.open(player_fixture("tone96.mka"), 0, true));
    rig.passes(3);
    EXPECT_EQ(rig.device.rate(), 48000);
    // The second file opens in the same player, so the rate must also hold when a new file
    // replaces one whose sound is set up.
    ASSERT_TRUE(rig.player.open(av_fixture_file("steps.mkv"), 0, true));
    rig.passes(3);
    EXPECT_EQ(rig.device.rate(), 48000);
}

TEST(AvPlayer, AnUnderrunSilencesTheHalfThatWasNotRefilled)
{
    // Half a second of sound: the first half holds it, then nothing more
    // comes, so each half the card comes back to was never refilled.
    player_rig rig;
    rig.clock.volume = 1000;
    ASSERT_TRUE(rig.start("tone96.mka", 6));
    ASSERT_TRUE(rig.device.is_running());
    // Set a second time because starting the card put the volume back to 0. Without this the sound
    // would be silent anyway and the loudness checks would say nothing about the refill.
    rig.clock.volume = 1000;
    rig.pass();  // the tick's volume reaches the card
    rig.play_card(0.25);
    EXPECT_TRUE(loud(rig.device.last_played()));
    // The card has now played 0.25 + 0.85 = 1.1 s, a tenth of a second into the second half. The
    // next call brings it to 2.1 s, a tenth into the first half again.
    rig.play_card(0.85);  // into the second half, which was due and stayed empty
    rig.play_card(1.0);   // round into the first half: due, never refilled
    // What the card took on entering the first half again (its last tenth
    // of a second) is silence, not the half second heard before.
    const std::vector<std::uint8_t> pulled = rig.device.last_played();
    // A tenth of a second in bytes, at four bytes for each stereo 16-bit frame: 48000 / 10 x 4 =
    // 19200.
    const std::size_t tenth = static_cast<std::size_t>(rig.device.rate() / 10) * 4;
    ASSERT_GT(pulled.size(), tenth);
    EXPECT_FALSE(loud(std::vector<std::uint8_t>(pulled.end() - static_cast<std::ptrdiff_t>(tenth), pulled.end())));
    // No new sound came to move one half ahead of the other, so both end up with the same time.
    EXPECT_DOUBLE_EQ(rig.player.ring().half_time(te::audio_ring::first_half),
                     rig.player.ring().half_time(te::audio_ring::second_half));
    rig.device.play(4096);
    EXPECT_FALSE(loud(rig.device.last_played()));
}

TEST(AvPlayer, PauseStopsTheCardButKeepsWhatIsBuffered)
{
    player_rig rig;
    ASSERT_TRUE(rig.start("tone44.m4a"));
    rig.play_card(0.3);
    // Noted before the pause, so the check below can tell kept sound from sound that was dropped.
    const int buffered = rig.player.buffered_audio().used;
    ASSERT_GT(buffered, 0);
    rig.player.post_command([](te::av_player& p) { p.pause(); });
    rig.pass();
    EXPECT_TRUE(rig.player.ring().is_stopped());
    EXPECT_FALSE(rig.device.is_running());
    EXPECT_GE(rig.player.buffered_audio().used, buffered);  // kept (decoding may go on)
    EXPECT_FALSE(rig.player.ring().cleared());
    EXPECT_EQ(rig.device.play(4096), 0u);  // nothing plays while paused

    rig.player.post_command([](te::av_player& p) { p.play(); });
    rig.passes(10);  // until a second is buffered again
    EXPECT_TRUE(rig.device.is_running());
    EXPECT_EQ(rig.clock.volume, 0);  // resumes silent until the next tick
}

TEST(AvPlayer, ChoosingAnotherDeviceReopensAndReanchorsTheSameDeviceChangesNothing)
{
    player_rig rig;
    ASSERT_TRUE(rig.start("tone44.m4a"));
    rig.play_card(0.5);
    // The number of opens is the evidence here: choosing the device already in use must not raise
    // it, and another device must raise it by exactly one.
    const int opens = rig.device.opens();

    rig.player.select_audio_device("");  // the one in use
    rig.pass();
    EXPECT_EQ(rig.device.opens(), opens);
    EXPECT_TRUE(rig.device.is_running());

    rig.player.select_audio_device("sink-2");
    // A single audio pass, not a full one, stops right after the reopen, while the ring is still
    // empty and before new sound fills it.
    rig.player.audio_pass();
    EXPECT_EQ(rig.device.opens(), opens + 1);
    EXPECT_EQ(rig.device.device(), "sink-2");
    EXPECT_TRUE(rig.player.ring().cleared());  // the buffered sound was dropped
    rig.passes(12);
    EXPECT_TRUE(rig.device.is_running());
    // Measured as a difference because the device change comes mid-file. A quarter second on the
    // new card must move the clock by a quarter second.
    const double before = rig.clock.time();
    rig.play_card(0.25);
    EXPECT_NEAR(rig.clock.time() - before, 0.25, 0.03);
}

TEST(AvPlayer, ASeekDropsBufferedSoundAndSpectrumAndStartsAgainFromTheFirstHalf)
{
    player_rig rig;
    ASSERT_TRUE(rig.start("tone44.m4a"));
    rig.play_card(0.25);
    // Spectrum entries and sound must exist before the seek, or finding them gone afterwards would
    // prove nothing.
    ASSERT_GT(rig.player.session()->spectrum().entries().size(), 0u);
    ASSERT_FALSE(rig.player.ring().cleared());
    rig.player.post_command([](te::av_player& p) { p.seek(2.0, false); });
    // The read pass carries out the seek, and the audio pass that follows meets its flush. Running
    // just these two shows the ring at its emptiest, before enough sound has come to start the
    // card again.
    rig.player.read_pass();
    rig.player.audio_pass();
    EXPECT_TRUE(rig.player.ring().cleared());  // silenced, back at the start
    EXPECT_TRUE(rig.player.ring().is_stopped());
    EXPECT_TRUE(rig.player.session()->spectrum().entries().empty());
    // The margin allows for sound packets that do not begin exactly at 2.0.
    EXPECT_NEAR(rig.player.buffered_audio().time, 2.0, 0.1);
    EXPECT_DOUBLE_EQ(rig.clock.time(), 2.0);  // held until the card plays again
    rig.passes(12);  // a second is buffered again
    EXPECT_FALSE(rig.clock.hold);
    EXPECT_NEAR(rig.clock.time(), 2.0, 0.05);
}

TEST(AvPlayer, ADamagedFilePlaysWhatDecodes)
{
    std::string bytes;
    {
        std::FILE* f = std::fopen(av_fixture_file("steps.mkv").str().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.append(chunk, got);
        std::fclose(f);
    }
    // Only the middle third is damaged, so the start of the file, which the open depends on, stays
    // whole. XOR with a mask that is not zero changes every byte it touches.
    for (std::size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; i += 7)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    test_support::temp_folder folder;
    const std::string damaged = folder.write("damaged.mkv", bytes);

    player_rig rig;
    ASSERT_TRUE(rig.player.open(te::file_path(damaged), 0, true));
    int shown = 0;
    // Two limits end the loop: the clock reaching 11 s, or 400 steps of 0.05 s, which is 20 s of
    // play. The second one stops the test if damage keeps the clock from moving.
    for (int i = 0; i < 400 && rig.clock.time() < 11; ++i) {
        rig.play_card(0.05);
        bool spectrum = false;
        bool frame = false;
        rig.player.update(spectrum, frame);
        shown += frame ? 1 : 0;
    }
    // A loose lower bound, since how many frames survive depends on how the decoder copes with the
    // damage.
    EXPECT_GT(shown, 5);
    EXPECT_GT(rig.device.played_bytes(), 0u);
}

TEST(AvPlayer, NoSoundServerLeavesTheClockToRunOnItsOwn)
{
    player_rig rig;
    // Has to come before the open, so that the player finds no device from its very first try.
    rig.device.set_available(false);
    ASSERT_TRUE(rig.player.open(player_fixture("clip.mp4"), 0, true));
    rig.passes(5);
    EXPECT_FALSE(rig.device.is_open());
    // With no card to follow, the clock must take its time from the hand-moved source: 1.5 s
    // forward reads as 1.5.
    rig.now += 1.5;
    EXPECT_NEAR(rig.clock.time(), 1.5, 1e-9);
    bool spectrum = false;
    bool frame = false;
    rig.player.update(spectrum, frame);
    EXPECT_TRUE(frame);
}

TEST(AvPlayer, ThreadsCarryTheirWholeNames)
{
    // Real threads run here in place of the rig's passes. Locals are destroyed in reverse order,
    // so the threads, declared last, are gone before the player, device and clock they use.
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::av_clock clock;
    te::fake_audio_output device;
    te::av_player player(context, clock, {}, device);
    te::av_player_threads threads(context, player);
    // A thread is named as it starts: wait (bounded) until all three have.
    const auto all_named = [](const std::set<std::string>& names) {
        return names.count("decode_video") && names.count("decode_audio") && names.count("media read");
    };
    std::set<std::string> names = thread_names();
    // At most 5000 waits of at least a millisecond, so a missing name ends in the failed checks
    // below and not in a hang.
    for (int i = 0; i < 5000 && !all_named(names); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        names = thread_names();
    }
    for (const char* name : {"decode_video", "decode_audio", "media read"})
        EXPECT_TRUE(names.count(name)) << name;
    // Linux keeps 15 bytes of a thread name, so "media decode video" would show as "media decode
    // vi". Calling rfind with position 0 tests just the beginning of the name.
    for (const std::string& name : names)
        EXPECT_NE(name.rfind("media decode", 0), 0u) << name << " is cut to 15 bytes";
}

TEST(AvPlayer, ClosingMidPlaybackOnRealThreadsNeverHangs)
{
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::av_clock clock;
    te::fake_audio_output device;
    te::av_player player(context, clock, {}, device);
    {
        // The inner block ends the threads while the player, clock and device outside it still
        // exist.
        te::av_player_threads threads(context, player);
        platform::event done;
        for (const char* name : {"clip.mp4", "long.mkv", "tone44.m4a"}) {
            SCOPED_TRACE(name);
            bool opened = false;
            te::av_media_info info;
            player.post_command(te::av_player::open_command(player_fixture(name), 0, true,
                                                        [&](bool ok, const te::av_media_info& i) {
                                                            opened = ok;
                                                            info = i;
                                                            done.set();
                                                        }));
            // The completion fills opened and info on another thread. They may be read only after
            // this wait, and waiting also keeps them alive until they have been written.
            done.wait();
            EXPECT_TRUE(opened);
            EXPECT_TRUE(info.has_audio || info.has_video);
            bool spectrum = false;
            bool frame = false;
            yuv_sink sink;
            te::video_frame_buffer buffer;
            double written = -1;
            // The test thread plays both the sound card and the drawing code while the player's
            // threads decode, so the locks between them are really used.
            for (int i = 0; i < 50; ++i) {
                device.play(4096);
                player.update(spectrum, frame);
                // When with_frame writes nothing, the last written time is kept, so the next call
                // still knows which frame the buffer holds.
                written = player.with_frame(sink, buffer, {64, 48}, written, {64, 48}).value_or(written);
            }
        }
        // Close runs as a posted command, and its completion ends the wait below, so a close that
        // got stuck would hang the test here.
        player.post_command([&](te::av_player& p) { p.close([&] { done.set(); }); });
        done.wait();
        // The completion is empty on purpose: done is declared after the threads and so destroyed
        // before they are, and a late completion that set it would touch a dead object. Nothing
        // waits for this open, so the block may end while it is still under way.
        player.post_command(te::av_player::open_command(player_fixture("clip.mp4"), 0, true, {}));
    }  // closes the run while the last file plays, joins the threads
}

}  // namespace
