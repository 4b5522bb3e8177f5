// Tests of seeking and of the picture keeping up with the sound, on a clip
// that ffmpeg makes at test time as cameras write them: 10 s of H.264 at 30
// frames a second whose key frames stand 250 frames (8.33 s) apart, with a
// 48 kHz tone. Driven pass by pass on the hand-moved clock of player_rig.
#include "media/av_player.h"

#include "player_rig.h"
#include "support/run_program.h"
#include "support/test_clip.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace player_seek_test {

constexpr double frame_period = 1.0 / 30;
constexpr double last_frame = 299.0 / 30;

class PlayerSeek : public test_support::clip_suite<10> {
protected:
    static te::file_path clip() { return te::file_path(clip_path()); }

    // Runs passes until the shown frame is the one at `target` or `limit`
    // passes ran; the shown frame's time.
    static double settle(player_rig& rig, double target, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            rig.pass();
            const double t = rig.player.frame_time();
            if (t > target - frame_period && t <= target + 0.001)
                break;
        }
        return rig.player.frame_time();
    }
};

TEST_F(PlayerSeek, ShowsTheFrameAtTheAskedTimeEvenFarFromAKeyFrame)
{
    struct row {
        const char* name;
        double target;
        bool paused;
    };
    const row rows[] = {
        {"FortyPercentPaused", 4.0, true},
        {"BetweenTwoFrames", 6.51, true},
        {"AfterTheSecondKeyFrame", 9.2, true},
        {"BackNearTheStart", 1.0, true},
        {"WhilePlaying", 5.0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        player_rig rig;
        ASSERT_TRUE(rig.player.open(clip(), 0, /*play=*/!r.paused));
        rig.passes(3);
        rig.player.post_command([&](te::av_player& p) { p.seek(r.target, r.paused); });
        const double shown = settle(rig, r.target);
        EXPECT_GT(shown, r.target - frame_period);  // not the key frame before it
        EXPECT_LE(shown, r.target + 0.001);         // nor a frame after it
        EXPECT_NEAR(rig.clock.time(), r.target, 0.001);
        if (r.paused)
            continue;  // sound is decoded once it plays
        // The first sound buffered is the sound at the target, not at the key frame.
        EXPECT_GT(rig.player.buffered_audio().time, r.target - 0.05);
        EXPECT_LT(rig.player.buffered_audio().time, r.target + 0.05);
    }
}

TEST_F(PlayerSeek, ASeekPastTheLastFrameShowsTheLastFrame)
{
    player_rig rig;
    ASSERT_TRUE(rig.player.open(clip(), 0, /*play=*/false));
    rig.passes(3);
    rig.player.post_command([](te::av_player& p) { p.seek(9.999, true); });
    EXPECT_NEAR(settle(rig, last_frame), last_frame, 0.001);
}

// Plays the clip to its end with one update of the picture every `tick`
// seconds of the clock; the largest distance seen between the clock and the
// shown frame, and the last frame shown.
struct played {
    double worst_offset = 0;
    double last_shown = 0;
};

played play_through(player_rig& rig, double tick)
{
    played out;
    for (int i = 0; i < 2000 && rig.clock.time() < 10.2; ++i) {
        rig.play_card(tick);
        bool spectrum = false;
        bool frame = false;
        rig.player.update(spectrum, frame);
        const double t = rig.clock.time();
        if (t > 0.5 && t < 9.9)
            out.worst_offset = std::max(out.worst_offset, std::abs(t - rig.player.frame_time()));
    }
    out.last_shown = rig.player.frame_time();
    return out;
}

TEST_F(PlayerSeek, ThePictureKeepsWithinAFramePeriodOfTheSoundAndEndsOnTheLastFrame)
{
    for (const double tick : {1.0 / 60, 0.05, 0.1}) {
        SCOPED_TRACE(tick);
        player_rig rig;
        ASSERT_TRUE(rig.player.open(clip(), 0, true));
        rig.passes(12);
        const played p = play_through(rig, tick);
        EXPECT_LE(p.worst_offset, frame_period);
        EXPECT_NEAR(p.last_shown, last_frame, 0.001);
        EXPECT_TRUE(rig.player.shows_last_frame());
        // A seek back starts the stream again: more frames follow.
        rig.player.post_command([](te::av_player& player) { player.seek(1.0, false); });
        rig.pass();
        EXPECT_FALSE(rig.player.shows_last_frame());
    }
}

TEST_F(PlayerSeek, ASlowDecoderSkipsFramesInsteadOfFallingBehind)
{
    player_rig rig;
    ASSERT_TRUE(rig.player.open(clip(), 0, true));
    // Each decoded frame costs a frame period and a half while the card
    // plays on: without skipping the picture would end near 6.7 s when the
    // sound ends at 10 s.
    rig.player.session()->set_video_decode_hook([&rig] {
        rig.now += 1.5 * frame_period;
        rig.device.play(static_cast<std::size_t>(1.5 * frame_period * rig.device.rate()) * 4);
    });
    rig.passes(12);
    EXPECT_FALSE(rig.player.shows_last_frame());
    const played p = play_through(rig, 0.05);
    EXPECT_GT(p.last_shown, 9.0);
}

// The clip's luma planes, frame after frame, as ffmpeg decodes it whole.
std::vector<std::string> reference_luma(const te::file_path& clip, const std::string& raw)
{
    const auto made = test_support::run_program(
        {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip.str(), "-f", "rawvideo", "-pix_fmt", "yuv420p", raw});
    EXPECT_EQ(made.status, 0) << made.text;
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t luma = 160 * 120;
    constexpr std::size_t frame = luma * 3 / 2;
    std::vector<std::string> out;
    for (std::size_t at = 0; at + frame <= bytes.size(); at += frame)
        out.push_back(bytes.substr(at, luma));
    return out;
}

// True when the luma plane of `entry` is the reference frame of its time.
bool shows_whole_frame(const te::av_video_frame& entry, const std::vector<std::string>& reference)
{
    const AVFrame* f = entry.frame.get();
    const auto index = static_cast<std::size_t>(std::lround(entry.time / frame_period));
    if (f == nullptr || f->data[0] == nullptr || index >= reference.size() || f->width != 160)
        return false;
    for (int y = 0; y < f->height; ++y)
        if (std::memcmp(f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0],
                        reference[index].data() + static_cast<std::size_t>(y) * 160, 160) != 0)
            return false;
    return true;
}

// A decoder far behind the clock drops frames but never shows one decoded
// without the frames it refers to: the clip's B-frames include references
// (x264's pyramid), so dropping every B-frame would smear moving parts
// across the picture until the next key frame.
TEST_F(PlayerSeek, ASlowDecoderShowsOnlyWholeFrames)
{
    const std::vector<std::string> reference = reference_luma(clip(), clip_folder() + "/clip.yuv");
    ASSERT_EQ(reference.size(), 300u);
    player_rig rig;
    ASSERT_TRUE(rig.player.open(clip(), 0, true));
    rig.player.session()->set_video_decode_hook([&rig] {
        rig.now += 3 * frame_period;
        rig.device.play(static_cast<std::size_t>(3 * frame_period * rig.device.rate()) * 4);
    });
    rig.passes(12);
    int shown = 0;
    std::vector<double> broken;
    double last = -1;
    for (int i = 0; i < 2000 && rig.clock.time() < 10.2; ++i) {
        rig.play_card(0.05);
        bool spectrum = false;
        bool frame = false;
        rig.player.update(spectrum, frame);
        rig.player.session()->frames().with_shown_frame([&](const te::av_video_frame* entry) {
            if (entry == nullptr || entry->time == last)
                return;
            last = entry->time;
            ++shown;
            if (!shows_whole_frame(*entry, reference))
                broken.push_back(entry->time);
        });
    }
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, 300);  // the decoder did skip frames
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken frames, the first at " << broken.front() << " s";
}

}  // namespace player_seek_test
