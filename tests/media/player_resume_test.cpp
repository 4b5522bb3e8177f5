// Tests of playing on from a position away from the start: a file opened
// playing at its remembered position, and a seek made while playing. The
// clips are made by ffmpeg at test time as cameras write them: 30 s of H.264
// at 30 frames a second whose key frames stand 250 frames (8.33 s) apart,
// with a 48 kHz tone, and the tone alone. Driven pass by pass on the
// hand-moved clock of player_rig, with the fake sound device open or, as on
// a machine without a sound server, failing to open.
#include "media/av_player.h"

#include "player_rig.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace player_resume_test {

constexpr double frame_period = 1.0 / 30;
constexpr int remembered = 15;  // seconds: 6.7 s after the key frame at 8.3 s

class PlayerResume : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test_support::temp_folder();
        const std::string tone = "sine=frequency=440:sample_rate=48000:duration=30";
        make({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=30", "-f", "lavfi", "-i", tone, "-c:v", "libx264",
              "-pix_fmt", "yuv420p", "-preset", "veryfast", "-g", "250", "-x264-params", "scenecut=0", "-crf", "35",
              "-c:a", "aac", "-ac", "2", "-b:a", "32k", "-shortest", *s_folder / "clip.mp4"});
        make({"-f", "lavfi", "-i", tone, "-c:a", "aac", "-ac", "2", "-b:a", "32k", *s_folder / "tone.m4a"});
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static void make(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v", "error", "-y"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto made = test_support::run_program(argv);
        ASSERT_EQ(made.status, 0) << made.text;
    }

    static te::file_path file(const char* name) { return te::file_path(*s_folder / name); }

    // Plays `seconds` with one update of the picture a frame period, the
    // card playing as much sound when it is open.
    static void play_for(player_rig& rig, double seconds)
    {
        for (double played = 0; played < seconds; played += frame_period) {
            rig.play_card(frame_period);
            bool spectrum = false;
            bool frame = false;
            rig.player.update(spectrum, frame);
        }
    }

    // Runs passes with the clock standing, as the threads run far faster
    // than the picture moves, until the clock no longer holds at the seek's
    // position (the sound reached the card, or the clock runs on its own),
    // at most 300.
    static void settle(player_rig& rig)
    {
        for (int i = 0; i < 300 && rig.clock.hold; ++i)
            rig.pass();
    }

    static test_support::temp_folder* s_folder;
};

test_support::temp_folder* PlayerResume::s_folder = nullptr;

// How playing came to stand at the remembered position.
enum class reached { opened_there, seek_while_playing };

TEST_F(PlayerResume, PlaysOnFromAPositionAwayFromTheStartWithAndWithoutASoundDevice)
{
    const struct {
        const char* name;
        const char* file;
        bool device;
        reached how;
    } rows[] = {
        {"OpenedOnTheDevice", "clip.mp4", true, reached::opened_there},
        {"OpenedWithoutADevice", "clip.mp4", false, reached::opened_there},
        {"SoundOnlyOpenedWithoutADevice", "tone.m4a", false, reached::opened_there},
        {"SoughtOnTheDevice", "clip.mp4", true, reached::seek_while_playing},
        {"SoughtWithoutADevice", "clip.mp4", false, reached::seek_while_playing},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        player_rig rig;
        rig.device.set_available(r.device);
        const bool opened_there = r.how == reached::opened_there;
        ASSERT_TRUE(rig.player.open(file(r.file), opened_there ? remembered : 0, /*play=*/true));
        if (!opened_there) {
            play_for(rig, 1);
            rig.player.post_command([](te::av_player& p) { p.seek(remembered, false); });
            rig.pass();  // runs the seek
        }
        settle(rig);
        EXPECT_FALSE(rig.clock.hold) << "the clock is held at the position for ever";
        const double started = rig.clock.time();
        EXPECT_NEAR(started, remembered, 0.05);
        play_for(rig, 2);
        EXPECT_EQ(rig.clock.state.load(), te::av_clock::state_playing);
        EXPECT_NEAR(rig.clock.time(), started + 2, 0.1) << "the clock runs on";
        if (rig.player.media_info().has_video) {
            EXPECT_NEAR(rig.player.frame_time(), rig.clock.time(), 2 * frame_period) << "the picture follows it";
        }
    }
}

}  // namespace player_resume_test
