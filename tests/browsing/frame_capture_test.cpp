// "Save current video frame" takes the frame the player shows: a clip whose
// frame n is a flat grey of level 40 + 4n (MPEG-4 in AVI, 30 frames a
// second) plays on a real player in the browsing state's side panel, and
// the picture handed to the command is read back to its frame number.
#include "browsing_fixture.h"

#include "commands/current_image.h"
#include "media/codecs.h"
#include "render/canvas.h"
#include "render/media_canvas.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace frame_capture_test {

using browsing_test::playing_state;

constexpr double frame_period = 1.0 / 30;

// The frame number whose grey `picture` is: its mean level taken back to
// the video's luma (studio range, 16 + level x 219 / 255) and through
// 40 + 4n; -1 when it cannot be decoded.
int frame_number(const pix::image& picture)
{
    pix::codecs pictures;
    const pix::surface rows = pictures.image_to_surface(picture);
    if (rows.width <= 0 || rows.height <= 0)
        return -1;
    double sum = 0;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            sum += rows.row(y)[x * 4 + 1];  // green
    const double level = sum / (rows.width * rows.height);
    const double luma = 16 + level * 219 / 255;
    return static_cast<int>(std::lround((luma - 40) / 4));
}

class FrameCapture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test_support::temp_folder();
        const auto made = test_support::run_program(
            {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=64x48:r=30:d=2",
             "-vf", "geq=lum='40+4*N':cb=128:cr=128", "-c:v", "mpeg4", "-q:v", "1", *s_folder / "grey.avi"});
        ASSERT_EQ(made.status, 0) << made.text;
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // Shows the clip alone in the list, opened playing by the player.
    static void show(playing_state& p)
    {
        p.show({browsing_test::make_file("grey.avi", s_folder->path())});
    }

    // Plays on frame by frame (display and player driven by hand) until
    // the clock passes `seconds`.
    static void play_until(playing_state& p, double seconds)
    {
        render::canvas bare;
        render::media_canvas sink(bare);
        for (int frame = 0; frame < 300 && p.clock.time() < seconds; ++frame)
            p.play_frame(frame_period / 3, sink, {64, 48});
    }

    // What the command is handed, with every posted stage run.
    static std::optional<pix::image> capture(playing_state& p)
    {
        std::optional<pix::image> handed;
        te::with_current_image(p.state, [&handed](pix::image picture) { handed = std::move(picture); });
        p.queues.run_commands(p.player);
        p.async.run_all();
        return handed;
    }

    static test_support::temp_folder* s_folder;
};

test_support::temp_folder* FrameCapture::s_folder = nullptr;

TEST_F(FrameCapture, TheSavedFrameIsTheShownFramePausedAndPlaying)
{
    // Each clock time lies a third of a frame past a frame's start: a
    // decoder opened anew at the clock's position lands on the next frame.
    const struct {
        const char* name;
        double at;
        bool pause;
    } rows[] = {
        {"Paused", 1.01, true},
        {"Playing", 1.51, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        playing_state p;
        p.options.auto_play = 0;
        show(p);
        ASSERT_TRUE(p.state.media().plays());
        play_until(p, r.at);
        if (r.pause) {
            p.state.playback().stop_playing();
            p.queues.run_commands(p.player);
            p.async.run_ui();
            ASSERT_FALSE(p.state.media().plays());
        }
        const int shown = static_cast<int>(std::lround(p.player.frame_time() / frame_period));
        ASSERT_GT(shown, 20);
        const auto handed = capture(p);
        ASSERT_TRUE(handed);
        EXPECT_EQ(handed->width(), 64u);
        EXPECT_EQ(frame_number(*handed), shown);
    }
}

}  // namespace frame_capture_test
