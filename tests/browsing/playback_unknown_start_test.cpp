// Media that does not say where it starts (a WAV, raw AAC in ADTS) ends
// where its sound ends: files that ffmpeg makes at test time play on a real
// player in the browsing state's side panel with AutoPlay on and a second
// file after them; the player's passes, the animation tick and the 125 ms
// timer are driven by hand on a hand-moved clock.
#include "browsing_fixture.h"

#include "render/canvas.h"
#include "render/media_canvas.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace playback_unknown_start_test {

using browsing_test::playing_state;

class UnknownStart : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test_support::temp_folder();
        const std::vector<std::vector<std::string>> makes{
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "tone.wav"},
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-c:a", "aac", "tone.aac"},
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-c:a", "libmp3lame",
             "-write_xing", "0", "-id3v2_version", "0", "bare.mp3"},
            {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset",
             "ultrafast", "-output_ts_offset", "10", "late.ts"},
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "next.wav"},
        };
        for (const auto& make : makes) {
            std::vector<std::string> argv{"ffmpeg", "-nostdin", "-v", "error", "-y"};
            argv.insert(argv.end(), make.begin(), make.end() - 1);
            argv.push_back(*s_folder / make.back());
            const auto made = test_support::run_program(argv);
            ASSERT_EQ(made.status, 0) << made.text;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    static test_support::temp_folder* s_folder;
};

test_support::temp_folder* UnknownStart::s_folder = nullptr;

TEST_F(UnknownStart, TheLengthIsTheDurationAndAutoPlayMovesOnAfterIt)
{
    const struct {
        const char* name;
        double length;
    } rows[] = {
        {"tone.wav", 3.0},
        {"tone.aac", 3.0},
        {"bare.mp3", 3.0},
        {"late.ts", 2.0},  // its first timestamp is 11.4 s
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        playing_state p;
        p.options.auto_play = 1;
        const std::vector<std::shared_ptr<te::file_item>> listed = {
            browsing_test::make_file(r.name, s_folder->path()), browsing_test::make_file("next.wav", s_folder->path())};
        p.show(listed);
        ASSERT_TRUE(p.state.media().plays());

        const te::av_media_info& info = p.state.media().info();
        EXPECT_NEAR(info.end - info.start, r.length, 0.1);
        EXPECT_LT(info.start, 20.0) << "a start made up far from the timestamps";

        // Plays at 30 frames a second, the timer every fourth, until the
        // shown item changes (AutoPlay moved on) or 30 s have gone by.
        render::canvas bare;
        render::media_canvas sink(bare);
        const double begun = p.now;
        double shown_at_end = -1;
        for (int frame = 1; frame <= 900 && p.state.media().shown_item() == listed.front(); ++frame) {
            p.play_frame(1.0 / 30, sink, {160, 120});
            if (frame % 4 != 0)
                continue;
            shown_at_end = p.clock.time() - info.start;
            p.state.playback().timer_tick();
            p.queues.run_commands(p.player);
            p.async.run_ui();
        }
        EXPECT_EQ(p.state.media().shown_item(), listed.back()) << "AutoPlay moved on to the next file";
        EXPECT_NEAR(shown_at_end, r.length, 0.5) << "the time shown when it ended";
        EXPECT_LT(p.now - begun, r.length + 1.0);
    }
}

}  // namespace playback_unknown_start_test
