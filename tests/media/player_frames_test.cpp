// Tests of the playback clock, the ring of decoded video frames and the
// conversion of a frame into the pixels of the video texture.
#include "media/av_clock.h"
#include "media/av_video_frames.h"
#include "media/ffmpeg_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AvClock, ReadsHeldStoredOrRunningTime)
{
    double now = 50;
    te::av_clock clock([&] { return now; });
    clock.held_time = 7;
    clock.stored_position = 3;
    clock.start_offset = 40;

    struct row {
        const char* name;
        int state;
        bool paused;
        bool hold;
        double want;
    };
    const row rows[] = {
        {"PlayingRuns", te::av_clock::state_playing, false, false, 10},
        {"PausedFlagWinsOverPlaying", te::av_clock::state_playing, true, false, 7},
        {"HoldAfterSeek", te::av_clock::state_playing, false, true, 7},
        {"PausedStateReadsStored", te::av_clock::state_paused, false, false, 3},
        {"ClosedReadsStored", te::av_clock::state_closed, false, false, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        clock.state = r.state;
        clock.paused = r.paused;
        clock.hold = r.hold;
        EXPECT_DOUBLE_EQ(clock.time(), r.want);
    }
    clock.state = te::av_clock::state_playing;
    clock.paused = false;
    clock.hold = false;
    clock.anchor(2.5);
    now += 1;
    EXPECT_DOUBLE_EQ(clock.time(), 3.5);
}

// A ring holding frames at `times` (shown first).
void fill(te::av_video_frames& ring, std::initializer_list<double> times)
{
    const std::lock_guard guard(ring.lock());
    for (double t : times) {
        te::av_video_frame& e = ring.next_entry();
        e.time = t;
        ring.committed();
    }
}

TEST(FrameRing, AdvancesOnlyTowardANearerOrOverdueFrame)
{
    te::av_video_frames ring;
    EXPECT_FALSE(ring.advance(5));  // empty
    fill(ring, {0.0});
    EXPECT_FALSE(ring.advance(5));  // one frame: the last stays shown

    fill(ring, {0.04, 0.08});
    EXPECT_FALSE(ring.advance(0.01));  // the shown frame is nearer, 0.01 s since the start
    EXPECT_TRUE(ring.advance(0.03));   // the next is nearer
    EXPECT_DOUBLE_EQ(ring.shown_time(), 0.04);
    EXPECT_EQ(ring.count(), 2);
    EXPECT_TRUE(ring.advance(0.07));
    EXPECT_FALSE(ring.advance(5));  // the last decoded frame stays shown
    EXPECT_DOUBLE_EQ(ring.shown_time(), 0.08);
}

TEST(FrameRing, ALateTickDropsEveryLateFrameAndShowsTheOneAtTheClock)
{
    te::av_video_frames ring;
    fill(ring, {0.0, 1.0 / 30, 2.0 / 30, 3.0 / 30, 4.0 / 30, 5.0 / 30, 6.0 / 30});
    EXPECT_TRUE(ring.advance(0.1));  // three frames late at one tick: all dropped at once
    EXPECT_DOUBLE_EQ(ring.shown_time(), 3.0 / 30);
    EXPECT_EQ(ring.count(), 4);
    EXPECT_TRUE(ring.advance(10));  // past every frame: the last decoded one
    EXPECT_DOUBLE_EQ(ring.shown_time(), 6.0 / 30);
    EXPECT_EQ(ring.count(), 1);
}

TEST(FrameRing, NeverShowsAFrameAheadOfTheClockButMovesUnorderedFrames)
{
    te::av_video_frames ring;
    fill(ring, {0.0, 0.5, 1.0});  // two frames a second
    for (double t = 0.05; t < 0.25; t += 1.0 / 60)
        EXPECT_FALSE(ring.advance(t)) << t;  // 0.5 is still ahead and farther than 0.0
    EXPECT_TRUE(ring.advance(0.26));  // now nearer
    EXPECT_DOUBLE_EQ(ring.shown_time(), 0.5);

    te::av_video_frames repeated;
    fill(repeated, {0.0, 0.0, 0.0});  // no usable timestamps
    EXPECT_FALSE(repeated.advance(0.05));
    EXPECT_TRUE(repeated.advance(0.11));  // the time limit moves them on
    EXPECT_FALSE(repeated.advance(0.2));
    EXPECT_TRUE(repeated.advance(0.22));
}

TEST(FrameRing, FullRingDropsTheOldestAfterTheShownAndFlushEmptiesIt)
{
    te::av_video_frames ring;
    fill(ring, {0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(ring.count(), 8);
    fill(ring, {8});  // drops the oldest, the shown 0
    EXPECT_EQ(ring.count(), 8);
    EXPECT_DOUBLE_EQ(ring.shown_time(), 1);
    for (double want = 2; want <= 8; ++want) {
        ASSERT_TRUE(ring.advance(want + 0.1));
        EXPECT_DOUBLE_EQ(ring.shown_time(), want);  // no hole in the run
    }
    EXPECT_FALSE(ring.advance(200));
    ring.flush();
    EXPECT_EQ(ring.count(), 0);
    EXPECT_DOUBLE_EQ(ring.shown_time(), 0);
    int calls = 0;
    ring.with_shown_frame([&](const te::av_video_frame* e) {
        EXPECT_EQ(e, nullptr);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

struct sink final : te::frame_sink_i {
    bool yuv = true;
    bool supports_packed_yuv() const override { return yuv; }
};

// An entry holding a `w` x `h` frame of `format`: luma x + y, Cb 100 + x,
// Cr 200 - y (per chroma sample).
void make_frame(te::av_video_frame& e, int w, int h, AVPixelFormat format)
{
    AVFrame* f = e.frame.get();
    f->width = w;
    f->height = h;
    f->format = format;
    ASSERT_EQ(te::ff::av_frame_get_buffer(f, 0), 0);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                f->data[0][y * f->linesize[0] + x] = static_cast<std::uint8_t>(x + y);
        for (int y = 0; y < (h + 1) / 2; ++y)
            for (int x = 0; x < (w + 1) / 2; ++x) {
                f->data[1][y * f->linesize[1] + x] = static_cast<std::uint8_t>(100 + x);
                f->data[2][y * f->linesize[2] + x] = static_cast<std::uint8_t>(200 - y);
            }
    } else {
        for (int y = 0; y < h; ++y)
            std::memset(f->data[0] + y * f->linesize[0], 0x80, static_cast<std::size_t>(w) * 3);
    }
    e.width = w;
    e.height = h;
    e.format = format;
}

std::uint32_t pixel(const te::video_frame_buffer& b, int x, int y)
{
    std::uint32_t p = 0;
    std::memcpy(&p, b.pixels.get() + y * b.stride + x * 4, 4);
    return p;
}

std::uint32_t yuv(int y, int u, int v)
{
    return 0xFF000000u | static_cast<std::uint32_t>(y << 16 | u << 8 | v);
}

TEST(FrameCopy, ChoosesFullHalfOrTargetSize)
{
    struct row {
        const char* name;
        pix::sizei target;
        AVPixelFormat format;
        bool sink_yuv;
        pix::sizei want;
        bool want_yuv;
    };
    const row rows[] = {
        {"OwnSizeFullPacked", {320, 240}, AV_PIX_FMT_YUV420P, true, {320, 240}, true},
        {"FortyPercentHalfPacked", {128, 96}, AV_PIX_FMT_YUV420P, true, {160, 120}, true},
        {"TwentyPercentScaledBgra", {64, 48}, AV_PIX_FMT_YUV420P, true, {64, 48}, false},
        {"TinyTargetCountsAs32", {10, 10}, AV_PIX_FMT_YUV420P, true, {32, 32}, false},
        {"JpegRangeAlsoPacked", {320, 240}, AV_PIX_FMT_YUVJ420P, true, {320, 240}, true},
        {"NoSinkSupportGivesBgra", {320, 240}, AV_PIX_FMT_YUV420P, false, {320, 240}, false},
        {"OtherFormatGivesBgra", {320, 240}, AV_PIX_FMT_RGB24, true, {320, 240}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        te::av_video_frames ring;
        te::av_video_frame e;
        make_frame(e, 320, 240, r.format);
        sink s;
        s.yuv = r.sink_yuv;
        te::video_frame_buffer b;
        ASSERT_TRUE(ring.copy_to_buffer(e, s, b, r.target));
        EXPECT_EQ(b.width, r.want.cx);
        EXPECT_EQ(b.height, r.want.cy);
        EXPECT_EQ(b.stride, (r.want.cx * 4 + 15) & ~15);
        EXPECT_EQ(b.byte_count, b.stride * b.height);
        EXPECT_EQ(b.packed_yuv, r.want_yuv);
    }
}

TEST(FrameCopy, PacksFullAndHalfSizePixels)
{
    te::av_video_frames ring;
    te::av_video_frame e;
    make_frame(e, 8, 4, AV_PIX_FMT_YUV420P);
    sink s;
    te::video_frame_buffer b;
    ASSERT_TRUE(ring.copy_to_buffer(e, s, b, {8, 4}));  // raised to 32 x 32: full size
    ASSERT_EQ(b.width, 8);
    EXPECT_EQ(pixel(b, 0, 0), yuv(0, 100, 200));
    EXPECT_EQ(pixel(b, 3, 2), yuv(5, 101, 199));  // pair 1 of row 2 uses chroma (1, 1)

    te::av_video_frame big;
    make_frame(big, 160, 128, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(ring.copy_to_buffer(big, s, b, {60, 60}));
    ASSERT_EQ(b.width, 80);
    // Luma averaged over rows 2y and 2y + 1 at column 2x: (2x + 2y + 2x + 2y + 1) / 2.
    EXPECT_EQ(pixel(b, 3, 5), yuv((6 + 10 + 6 + 11) / 2, 103, 195));
}

TEST(FrameCopy, OddSizesLeaveTheLastColumnOrRowUnwritten)
{
    te::av_video_frames ring;
    sink s;
    te::av_video_frame e;
    make_frame(e, 33, 17, AV_PIX_FMT_YUV420P);
    te::video_frame_buffer b;
    ASSERT_TRUE(ring.copy_to_buffer(e, s, b, {33, 17}));
    ASSERT_EQ(b.width, 33);
    std::memset(b.pixels.get(), 0xAB, static_cast<std::size_t>(b.byte_count));
    ASSERT_TRUE(ring.copy_to_buffer(e, s, b, {33, 17}));
    EXPECT_EQ(pixel(b, 31, 16), yuv(31 + 16, 115, 192));
    EXPECT_EQ(pixel(b, 32, 0), 0xABABABABu);  // no pair for the last column

    te::av_video_frame tall;
    make_frame(tall, 130, 131, AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(ring.copy_to_buffer(tall, s, b, {60, 60}));  // half: 65 x 65
    ASSERT_EQ(b.height, 65);
    std::memset(b.pixels.get(), 0xAB, static_cast<std::size_t>(b.byte_count));
    ASSERT_TRUE(ring.copy_to_buffer(tall, s, b, {60, 60}));
    EXPECT_NE(pixel(b, 0, 64), 0xABABABABu);  // rows 128 and 129 give row 64
    EXPECT_EQ(b.width, 65);
    EXPECT_NE(pixel(b, 64, 0), 0xABABABABu);
}

}  // namespace
