// Tests of demuxing and decoding through FFmpeg: packets to the end and back,
// stream facts, frames grabbed by their time (told by their grey level),
// display sizes, and the queue-to-queue decoding of the player.
#include "media/av_decode.h"

#include "foundation/error_log.h"
#include "media/av_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

namespace {

te::file_path av_fixture(const char* name)
{
    return te::file_path(std::string(TSV_FIXTURES_DIR) + "/av/" + name);
}

// The grey level of the middle pixel (blue byte) of a grabbed frame: the
// fixture's grey is 16 + 20 x the second it was shown at.
int grey(const pix::surface& s)
{
    return s.row(s.height / 2)[s.width / 2 * 4];
}

int grey_of_second(int second)
{
    return 16 + 20 * second;
}

struct opened {
    te::av_format format;
    te::av_decode decode;
    explicit opened(const char* name)
    {
        EXPECT_TRUE(format.open(av_fixture(name)));
        EXPECT_TRUE(decode.open(format, /*software_only=*/true, -1, -1, te::decode_threads::one));
    }
};

TEST(AvFormat, ReadsToTheEndAndSeeksBack)
{
    te::av_format format;
    EXPECT_EQ(format.read_packet().error().error, EBADF);  // nothing open
    EXPECT_FALSE(format.seek(1));
    ASSERT_TRUE(format.open(av_fixture("steps.mkv")));
    EXPECT_EQ(format.path().str(), av_fixture("steps.mkv").str());
    int packets = 0;
    while (format.read_packet())
        ++packets;
    EXPECT_GT(packets, 50);
    EXPECT_TRUE(format.at_end());
    const auto after_end = format.read_packet();
    EXPECT_EQ(after_end.error().error, ENODATA);
    EXPECT_EQ(after_end.text(), "the end of the file");
    ASSERT_TRUE(format.seek(0));  // back to the start
    EXPECT_FALSE(format.at_end());
    EXPECT_TRUE(format.read_packet());
    const auto missing = format.open(av_fixture("missing.mkv"));
    EXPECT_EQ(missing.text(), "the file cannot be opened");
    EXPECT_TRUE(format.path().name().empty());
}

TEST(AvDecode, KnowsTheStreams)
{
    opened f("steps.mkv");
    EXPECT_TRUE(f.decode.video_open());
    EXPECT_TRUE(f.decode.audio_open());
    EXPECT_EQ(f.decode.video_stream(), 0);
    EXPECT_EQ(f.decode.audio_stream(), 1);
    EXPECT_DOUBLE_EQ(f.decode.start(), 0);
    EXPECT_NEAR(f.decode.end(), 10.0, 0.1);
    ASSERT_EQ(f.decode.audio_streams().size(), 1u);
    EXPECT_EQ(f.decode.audio_streams()[0].title, "Tone track");  // tagged TITLE
    ASSERT_EQ(f.decode.video_streams().size(), 1u);
    EXPECT_EQ(f.decode.video_streams()[0].title, "");
    EXPECT_EQ(f.decode.display_size(), (pix::sizei{160, 120}));
    EXPECT_GT(f.decode.bit_rate(), 0);

    opened wide("wide.mkv");
    EXPECT_EQ(wide.decode.sample_aspect_ratio().num, 16);
    EXPECT_EQ(wide.decode.sample_aspect_ratio().den, 11);
    EXPECT_EQ(wide.decode.display_size(), (pix::sizei{720, 396}));

    te::av_decode closed;
    EXPECT_EQ(closed.display_size(), (pix::sizei{0, 0}));
    EXPECT_EQ(te::stream_frame_rate(nullptr).num, 25);
}

TEST(AvDecode, GrabsTheFrameAtAFractionOfTheDuration)
{
    const struct {
        int numerator;
        int second;
    } cases[] = {{0, 0}, {10, 1}, {50, 5}, {90, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numerator);
        opened f("steps.mkv");
        const auto grabbed = f.decode.grab_frame(f.format, {256, 256}, c.numerator, 100);
        ASSERT_TRUE(grabbed) << grabbed.text();
        const pix::surface& out = *grabbed;
        EXPECT_EQ(out.width, 256);  // enlarged to touch the box
        EXPECT_EQ(out.height, 192);
        EXPECT_EQ(out.time, 0);
        EXPECT_NEAR(grey(out), grey_of_second(c.second), 3);
    }
}

TEST(AvDecode, OneOpenDecoderGrabsBackAndForth)
{
    opened f("steps.mkv");
    for (const int numerator : {90, 0, 55, 20, 95, 10}) {
        SCOPED_TRACE(numerator);
        const auto grabbed = f.decode.grab_frame(f.format, {64, 64}, numerator, 100);
        ASSERT_TRUE(grabbed) << grabbed.text();
        EXPECT_NEAR(grey(*grabbed), grey_of_second(numerator / 10), 3);
        // The synced grab lands on a key frame up to 2 s before the target.
        const auto synced = f.decode.grab_frame_synced(f.format, {64, 64}, numerator, 100);
        ASSERT_TRUE(synced) << synced.text();
        const pix::surface& out = *synced;
        const double target = numerator < 5 ? 0.0 : numerator / 10.0;
        EXPECT_GE(out.time, target - 2.1);
        EXPECT_LE(out.time, target + 1.1);
        EXPECT_NEAR(grey(out), grey_of_second(static_cast<int>(out.time)), 3);
    }
}

TEST(AvDecode, GrabsFromMediaLongerThanAnIntCountsSeconds)
{
    opened f("eons.mp4");  // frames at 0, 1.5e9 and 3e9 s
    EXPECT_GT(f.decode.end() - f.decode.start(), 2147483648.0);
    const auto out = f.decode.grab_frame(f.format, {64, 64}, 10, 100);
    ASSERT_TRUE(out) << out.text();
    EXPECT_NEAR(grey(*out), 36, 3);  // the first frame at or after 3e8 s
}

// A grabbed frame is the picture as it is shown: a clip under a second
// still gives one, the pixel aspect is applied and the display matrix's
// turn too.
struct shown_grab_case {
    const char* name;
    const char* file;
    pix::sizei size;  // of the frame fitted into 256 x 256
};

const shown_grab_case shown_grab_cases[] = {
    {"UnderASecond", "short.mp4", {256, 192}},
    {"PixelAspect", "wide.mkv", {256, 141}},
    {"TurnedByItsMatrix", "turned.mp4", {192, 256}},
};

class ShownGrab : public testing::TestWithParam<shown_grab_case> {};

TEST_P(ShownGrab, FitsThePictureAsShown)
{
    const shown_grab_case& c = GetParam();
    opened f(c.file);
    const auto out = f.decode.grab_frame(f.format, {256, 256}, 10, 100);
    ASSERT_TRUE(out) << out.text();
    EXPECT_EQ(out->width, c.size.cx);
    EXPECT_EQ(out->height, c.size.cy);
}

INSTANTIATE_TEST_SUITE_P(Files, ShownGrab, testing::ValuesIn(shown_grab_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AvDecode, ATurnedClipShowsItsLeftSideOnTop)
{
    opened f("turned.mp4");
    EXPECT_EQ(f.decode.video_quarter_turns(), 1);
    const auto grabbed = f.decode.grab_frame_synced(f.format, {64, 64}, 10, 100);
    ASSERT_TRUE(grabbed) << grabbed.text();
    const pix::surface& out = *grabbed;
    ASSERT_EQ(out.width, 48);
    ASSERT_EQ(out.height, 64);
    const std::uint8_t* top = out.row(8) + 24 * 4;     // stored left half: red
    const std::uint8_t* bottom = out.row(56) + 24 * 4;  // stored right half: blue
    EXPECT_GT(top[2], 150);
    EXPECT_LT(top[0], 100);
    EXPECT_GT(bottom[0], 150);
    EXPECT_LT(bottom[2], 100);
}

TEST(AvDecode, SyncedGrabTakesTheFrameBesideTheFirstSound)
{
    opened f("steps.mkv");
    const auto grabbed = f.decode.grab_frame_synced(f.format, {80, 80}, 50, 100);
    ASSERT_TRUE(grabbed) << grabbed.text();
    const pix::surface& out = *grabbed;
    EXPECT_EQ(out.width, 80);
    // The seek lands on the key frame at 4 s at the latest; the frame is the
    // one shown beside the first sound after it.
    EXPECT_GE(out.time, 3.9);
    EXPECT_LE(out.time, 6.1);
    EXPECT_NEAR(grey(out), grey_of_second(static_cast<int>(out.time)), 3);
    opened start("steps.mkv");  // fractions under 5 % start at the beginning
    const auto first = start.decode.grab_frame_synced(start.format, {80, 80}, 3, 100);
    ASSERT_TRUE(first) << first.text();
    EXPECT_LT(first->time, 1.0);
}

TEST(AvDecode, AudioAloneHasNoFrameToGrab)
{
    opened f("tone.flac");
    EXPECT_FALSE(f.decode.video_open());
    EXPECT_TRUE(f.decode.audio_open());
    const auto grabbed = f.decode.grab_frame(f.format, {64, 64}, 10, 100);
    ASSERT_FALSE(grabbed);
    EXPECT_EQ(grabbed.text(), "the file has no video stream that decodes");
    EXPECT_FALSE(f.decode.grab_frame_synced(f.format, {64, 64}, 10, 100));
}

TEST(AvDecode, DecodesQueuesAndFlushes)
{
    opened f("steps.mkv");
    te::av_queue<te::av_packet> packets;
    te::av_queue<te::av_frame> frames;
    for (int i = 0; i < 40; ++i) {
        platform::result<te::av_packet> packet = f.format.read_packet();
        if (!packet)
            break;
        if ((*packet)->stream_index == f.decode.video_stream())
            packets.push(std::move(*packet));
    }
    while (!packets.empty())
        f.decode.decode(packets, frames);
    EXPECT_GT(frames.size(), 5u);
    const std::optional<te::av_frame> first = frames.pop();
    ASSERT_TRUE(first);
    const auto made = f.decode.frame_to_image(*first);
    ASSERT_TRUE(made) << made.text();
    const pix::image& picture = *made;
    EXPECT_EQ(picture.format(), pix::format_jpeg);
    EXPECT_EQ(picture.width(), 160u);
    EXPECT_EQ(pix::image(picture.bytes()).height(), 120u);

    packets.push(te::av_packet::flush_marker(f.decode.video_stream()));
    f.decode.decode(packets, frames);
    ASSERT_EQ(frames.size(), 1u);  // emptied, then the marker
    const std::optional<te::av_frame> marker = frames.pop();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->kind, te::av_frame::kind_flush);
}

// The lines the program's log gained since it read `before`.
std::string log_since(const std::string& before)
{
    const std::string now = te::log_stream().text();
    return now.size() >= before.size() ? now.substr(before.size()) : now;
}

// Allowed the hardware device, a decoder decodes on it when one answers
// and its frames still arrive in memory; where none answers (no VA-API
// driver or device, as on most build machines) it decodes in software and
// the log says so in exactly one line. A decoder kept to software never
// asks for the device.
TEST(AvDecode, HardwareAllowedDecodesOnTheDeviceOrInSoftwareWithOneLogLine)
{
    for (const bool software_only : {false, true}) {
        SCOPED_TRACE(software_only ? "software only" : "hardware allowed");
        te::av_format format;
        ASSERT_TRUE(format.open(av_fixture("steps.mkv")));
        te::av_decode decode;
        const std::string before = te::log_stream().text();
        ASSERT_TRUE(decode.open(format, software_only, -1, -1, te::decode_threads::one));
        const std::string logged = log_since(before);
        const bool fell_back = !software_only && !decode.hardware();
        EXPECT_EQ(logged, fell_back ? std::string(te::no_hw_device_line) + "\n" : std::string());
        if (software_only) {
            EXPECT_FALSE(decode.hardware());
        }

        te::av_queue<te::av_packet> packets;
        te::av_queue<te::av_frame> frames;
        for (int i = 0; i < 40; ++i) {
            platform::result<te::av_packet> packet = format.read_packet();
            if (!packet)
                break;
            if ((*packet)->stream_index == decode.video_stream())
                packets.push(std::move(*packet));
        }
        while (!packets.empty())
            decode.decode(packets, frames);
        ASSERT_GT(frames.size(), 5u);
        const std::optional<te::av_frame> first = frames.pop();
        ASSERT_TRUE(first);
        EXPECT_EQ((*first)->hw_frames_ctx, nullptr) << "copied into memory";
        EXPECT_NE((*first)->data[0], nullptr);
        EXPECT_EQ((*first)->width, 160);
    }
}

}  // namespace
