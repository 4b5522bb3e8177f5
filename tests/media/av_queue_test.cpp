// Tests of packet and frame queues and the timestamp choice.
#include "media/av_frame.h"
#include "media/av_queue.h"
#include "media/ffmpeg_library.h"
#include "media/timestamp_tracker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Sends owned packets and frames through the queue and checks that payload, fields and kind come
// out in the order they went in, leaving the source object empty. Flush markers travel in the same
// queue as data, so a reader tells them apart by kind. The timestamp tests feed one tracker
// several frames in sequence, because its answer depends on the frames before.
te::av_packet packet_of(int stream, std::int64_t pts, const char* bytes)
{
    te::av_packet p;
    const int size = static_cast<int>(std::strlen(bytes));
    // av_new_packet resets the packet's other fields as it allocates the payload, so the stream
    // and times must be set after it.
    EXPECT_EQ(te::ff::av_new_packet(p.get(), size), 0);
    std::memcpy(p->data, bytes, static_cast<std::size_t>(size));
    p->stream_index = stream;
    p->pts = pts;
    // One below pts, so swapped times would show: a pts of 40 must come back with a dts of 39.
    p->dts = pts - 1;
    return p;
}

TEST(AvQueue, PacketsKeepEverythingAndHaveOneOwner)
{
    te::av_queue<te::av_packet> queue;
    EXPECT_FALSE(queue.pop());

    te::av_packet sent = packet_of(1, 40, "hello");
    sent.kind = te::av_packet::kind_data;
    queue.push(std::move(sent));
    EXPECT_EQ(sent->data, nullptr);  // the pushed-from packet is empty
    EXPECT_EQ(sent->size, 0);
    queue.push(te::av_packet::flush_marker(1));

    std::optional<te::av_packet> got = queue.pop();
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)->size, 5);
    EXPECT_EQ(0, std::memcmp((*got)->data, "hello", 5));
    EXPECT_EQ((*got)->stream_index, 1);
    EXPECT_EQ((*got)->pts, 40);
    EXPECT_EQ((*got)->dts, 39);
    EXPECT_EQ(got->kind, te::av_packet::kind_data);
    got = queue.pop();  // the packet held before is released
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, te::av_packet::kind_flush);
    // A marker has no payload, so a reader must look at kind before it touches data.
    EXPECT_EQ((*got)->data, nullptr);
    EXPECT_TRUE(queue.empty());
}

TEST(AvQueue, HungerAndFlushMarkers)
{
    te::av_queue<te::av_packet> queue;
    queue.push(te::av_packet::flush_marker(0));
    EXPECT_TRUE(queue.front_is_flush());
    // The marker counts towards the fill: with seven packets it makes eight entries, which is not
    // hungry. Popping it leaves seven, which is.
    for (int i = 1; i < 8; ++i)
        queue.push(packet_of(0, i, "x"));
    EXPECT_FALSE(queue.hungry());
    ASSERT_TRUE(queue.pop());
    EXPECT_TRUE(queue.hungry());
    EXPECT_FALSE(queue.front_is_flush());
    {
        // The lock keeps other threads out between the two steps. The calls below run while their
        // own thread already holds it.
        const std::lock_guard hold(queue.lock);  // as a seek does: clear, then mark
        queue.clear();
        queue.push(te::av_packet::flush_marker(0));
        EXPECT_EQ(queue.size(), 1u);
    }
}

TEST(AvQueue, FramesMoveTheirBuffersAndAQueueReleasesWhatItHolds)
{
    te::av_queue<te::av_frame> frames;
    for (int i = 0; i < 3; ++i) {
        te::av_frame f;
        // av_frame_get_buffer sizes the planes from format, width and height, so these come first.
        f->format = AV_PIX_FMT_GRAY8;
        f->width = 16;
        f->height = 16;
        ASSERT_EQ(te::ff::av_frame_get_buffer(f.get(), 0), 0);
        f->pts = i;
        f.kind = i == 2 ? te::av_frame::kind_flush : te::av_frame::kind_data;
        frames.push(std::move(f));
        EXPECT_EQ(f->data[0], nullptr);
    }
    const std::optional<te::av_frame> out = frames.pop();
    ASSERT_TRUE(out);
    EXPECT_NE((*out)->data[0], nullptr);
    EXPECT_EQ((*out)->width, 16);
    EXPECT_EQ((*out)->pts, 0);
    // Two frames stay queued: the sanitizer build reports them if the
    // queue's end does not release them.
}

TEST(TimestampTracker, ChoosesTheSteadierTimestamp)
{
    constexpr std::int64_t none = te::timestamp_tracker::none;
    // Each row is one run of frames through a new tracker. In the second row pts stays at 0 while
    // dts goes 0, 40, 80, so the answers follow dts.
    const struct {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> frames;  // pts, dts
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"presentation times alone", {{0, none}, {40, none}, {80, none}}, {0, 40, 80}},
        {"stuck presentation times give way", {{0, 0}, {0, 40}, {0, 80}}, {0, 40, 80}},
        {"decoding times alone", {{none, 5}, {none, 6}}, {5, 6}},
        {"nothing reuses the last presentation time", {{120, none}, {none, none}}, {120, 120}},
        {"nothing at all", {{none, none}}, {none}},
        {"the last decoding time when no presentation time was seen", {{none, 9}, {none, none}}, {9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        te::timestamp_tracker t;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(t.best(c.frames[i].first, c.frames[i].second), c.expected[i]) << "frame " << i;
    }
    te::timestamp_tracker t;
    (void)t.best(120, none);
    // Without the reset, the 120 seen before would be the answer again.
    t.reset();
    EXPECT_EQ(t.best(none, none), none);
}

}  // namespace
