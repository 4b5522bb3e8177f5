// tests/media/av_format_test.cpp: files opened for FFmpeg through our own
// I/O, and FFmpeg's container and stream facts as properties.
#include "media/av_format.h"

#include "foundation/date.h"
#include "foundation/error_log.h"
#include "foundation/file_path.h"
#include "media/ffmpeg_library.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The build has to define TSV_FIXTURES_DIR as the root of the fixtures. The media folder is added
// here, so callers pass a bare file name such as clip.mp4.
te::file_path fixture(const char* name) { return te::file_path(std::string(TSV_FIXTURES_DIR) + "/media/" + name); }

// The fallback "(none)" keeps an absent property apart from one set to an empty text, and it reads
// clearly when a comparison fails.
std::string text(const prop::set& set, const prop::key* key) { return set.get_text(key, "(none)"); }

// Suits contexts made by avformat_alloc_context, which have no input to close. Freeing the context
// also frees its streams and metadata, so tests hold plain pointers to those and release nothing
// themselves.
struct context_deleter {
    void operator()(AVFormatContext* c) const { te::ff::avformat_free_context(c); }
};
using context_ptr = std::unique_ptr<AVFormatContext, context_deleter>;

// The result of from_civil is dereferenced at once, so the arguments must form a real calendar
// date and time.
te::date_t date_of(int y, int mo, int d, int h, int mi, int s)
{
    return *te::date_t::from_civil(te::civil_time{y, mo, d, h, mi, s, 0});
}

}  // namespace

TEST(AvFormat, ScansMp4Fixture)
{
    te::av_format file;
    ASSERT_TRUE(file.open(fixture("clip.mp4")));
    prop::set set;
    file.scan_properties(set);
    EXPECT_EQ(set.get_int(prop::streams, 0), 3);  // video, audio, cover picture
    EXPECT_EQ(text(set, prop::title), "MP4 Title");
    EXPECT_EQ(text(set, prop::artist), "MP4 Artist");
    EXPECT_EQ(text(set, prop::show), "The Show");
    EXPECT_EQ(set.get_int(prop::season, 0), 2);
    EXPECT_EQ(set.get_int(prop::episode, 0), 5);
    EXPECT_EQ(set.get_int(prop::year, 0), 2018);
    EXPECT_EQ(set.get_pair(prop::track, {0, 0}), std::make_pair(3, 12));
    EXPECT_EQ(set.get_int(prop::duration, 0), 1);
    EXPECT_EQ(text(set, prop::audio_codec), "aac");
    EXPECT_EQ(set.get_int(prop::sample_rate, 0), 22050);
    EXPECT_EQ(set.get_int(prop::channels, 0), 1);
    EXPECT_EQ(text(set, prop::audio_format), "32bit mono");  // planar float
    EXPECT_EQ(text(set, prop::pixel_format).empty(), false);
    EXPECT_NE(text(set, prop::bitrate).find("bit/s"), std::string::npos);
}

TEST(AvFormat, ScansAviAndMp3Fixtures)
{
    te::av_format avi;
    ASSERT_TRUE(avi.open(fixture("clip.avi")));
    prop::set avi_set;
    avi.scan_properties(avi_set);
    EXPECT_EQ(text(avi_set, prop::title), "AVI Title");
    EXPECT_EQ(text(avi_set, prop::video_codec), "mpeg4");
    EXPECT_EQ(avi_set.get_pair(prop::dimensions, {0, 0}), std::make_pair(64, 48));
    EXPECT_EQ(text(avi_set, prop::audio_format), "16bit stereo");

    te::av_format mp3;
    ASSERT_TRUE(mp3.open(fixture("id3v24.mp3")));
    prop::set mp3_set;
    mp3.scan_properties(mp3_set);
    // The literal is split because a hex escape swallows every hex digit after it: written
    // together, the final e would join \x9F into one escape too large for a char.
    EXPECT_EQ(text(mp3_set, prop::title), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(text(mp3_set, prop::audio_codec), "mp3");
    EXPECT_EQ(mp3_set.get_int(prop::sample_rate, 0), 24000);
}

TEST(AvFormat, OpensNothingElseThanTheOneFile)
{
    const test_support::temp_folder folder;
    // A real, playable MP3 is the target. If a demuxer did follow a reference to it, the open
    // could succeed and the test would notice; a reference to a missing file would fail either way
    // and prove nothing.
    const std::string secret =
        folder.write("secret.mp3", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/media/id3v1.mp3"));

    struct refused_case {
        const char* name;
        const char* file;
        std::string content;
    };
    // The first two rows carry a script under an .mp4 name, since FFmpeg also judges a file by its
    // content and can recognise a concat script or playlist whatever it is called. Both name the
    // MP3 by its full path. The other two rows hold nothing to recognise.
    const refused_case cases[] = {
        {"ConcatScript", "clip.mp4", "ffconcat version 1.0\nfile '" + secret + "'\n"},
        {"Playlist", "clip.mp4", "#EXTM3U\n#EXTINF:1,\nfile://" + secret + "\n#EXT-X-ENDLIST\n"},
        {"NotAMediaFile", "note.avi", "just text, nothing to demux\n"},
        {"Empty", "empty.mov", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.file, c.content);
        te::av_format file;
        EXPECT_FALSE(file.open(te::file_path(path)));
        // A refused open must leave no half-built context behind for a later scan to read.
        EXPECT_EQ(file.context, nullptr);
    }
    te::av_format missing;
    EXPECT_FALSE(missing.open(te::file_path(folder / "missing.mp4")));

    // An opened file's demuxer may open no further file, whatever it names.
    te::av_format opened;
    ASSERT_TRUE(opened.open(fixture("clip.mp4")));
    AVIOContext* nested = nullptr;
    // Calls the hook a demuxer would use to open a second file. The MP3 exists and is readable, so
    // a negative result comes from the refusal and not from a bad path.
    EXPECT_LT(opened.context->io_open(opened.context, &nested, secret.c_str(), AVIO_FLAG_READ, nullptr), 0);
    EXPECT_EQ(nested, nullptr);
    // FFmpeg compares protocol names with this list, and no protocol is called "none", so none
    // matches.
    EXPECT_STREQ(opened.context->protocol_whitelist, "none");
}

TEST(AvFormat, FfmpegMessagesGoToTheLogNotTheTerminal)
{
    // An MP4 cut before its index makes the demuxer complain.
    const test_support::temp_folder folder;
    const std::string whole = test_support::read_file(fixture("clip.mp4").str());
    const std::string cut = folder.write("cut.mp4", whole.substr(0, whole.size() / 3));
    // Capturing has to begin before the open, because the demuxer complains while it reads the
    // file.
    testing::internal::CaptureStderr();
    te::av_format file;
    (void)file.open(te::file_path(cut));
    // FFmpeg's levels grow as messages matter less: information is 32 and a warning 24. This line
    // goes through the same logging as the demuxer's and has to be dropped by its level.
    te::ff::av_log(nullptr, AV_LOG_INFO, "an information line\n");
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal, "");
    const std::string log = te::log_stream().text();
    EXPECT_NE(log.find("FFmpeg: "), std::string::npos);
    EXPECT_EQ(log.find("an information line"), std::string::npos);  // below warnings
}

TEST(AvFormat, ReopeningReplacesTheOpenFile)
{
    te::av_format file;
    ASSERT_TRUE(file.open(fixture("clip.avi")));
    // There is no close in between: open itself has to let go of the AVI file.
    ASSERT_TRUE(file.open(fixture("clip.mp4")));
    prop::set set;
    file.scan_properties(set);
    EXPECT_EQ(text(set, prop::title), "MP4 Title");
    // A failed open drops the earlier file too, so the scan below finds nothing instead of
    // repeating the MP4 tags.
    EXPECT_FALSE(file.open(fixture("missing.mp4")));
    prop::set none;
    file.scan_properties(none);
    EXPECT_TRUE(none.empty());
}

TEST(AvFormat, ContainerTags)
{
    struct tag_case {
        const char* key;
        const char* value;
        const prop::key* property;
        std::string expected;  // "(none)" when nothing is set
    };
    // The rows pin down more than the key names: keys match in any case, values are trimmed, "E7"
    // yields its number, and a track without a total gets 0 as its second half. The years 1799 and
    // 2100 are rejected and leave the property unset.
    const tag_case cases[] = {
        {"TITLE", "  Upper  ", prop::title, "Upper"},
        {"programme", "Prog", prop::show, "Prog"},
        {"encoded_by", "Enc", prop::encoder, "Enc"},
        {"maker", "Maker", prop::camera_manufacturer, "Maker"},
        {"model", "Model", prop::camera, "Model"},
        {"variant_bitrate", "1234", prop::bitrate, "1234"},
        {"date", "2019", prop::year, "2019"},
        {"date", "1799", prop::year, "(none)"},
        {"date", "2100", prop::year, "(none)"},
        {"year", "1999", prop::year, "1999"},
        {"disc", "2/3", prop::disk, "2/3"},
        {"track", "4", prop::track, "4/0"},
        {"episode_sort", "E7", prop::episode, "7"},
        {"season_number", "3", prop::season, "3"},
        {"comment", "Caf\xE9", prop::comment, "Caf\xC3\xA9"},  // not UTF-8: read as Latin-1
        {"unknown_key", "x", prop::title, "(none)"},
    };
    // Each row gets its own context and set, so a value left by one "date" row cannot satisfy the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const context_ptr context(te::ff::avformat_alloc_context());
        te::ff::av_dict_set(&context->metadata, c.key, c.value, 0);
        // Marks the length as unknown, which leaves the tag as the row's one source of facts.
        context->duration = AV_NOPTS_VALUE;
        prop::set set;
        te::av_format::read_properties(set, context.get());
        std::string got = "(none)";
        if (!set.is_null(c.property)) {
            // The property's declared type picks the getter, so one string column can hold the
            // expected value of all rows. Track "4" is stored as the pair 4 and 0 and compared as
            // "4/0".
            if (c.property->type == prop::value_type::pair) {
                const auto [n, m] = set.get_pair(c.property, {0, 0});
                got = std::to_string(n) + "/" + std::to_string(m);
            } else if (c.property->type == prop::value_type::text) {
                got = set.get_text(c.property, "");
            } else {
                got = std::to_string(set.get_int(c.property, 0));
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(AvFormat, ContainerDatesAndDuration)
{
    const context_ptr context(te::ff::avformat_alloc_context());
    // The trailing Z means UTC. The expected date has the same 10:20:30, so no shift to local time
    // may happen.
    te::ff::av_dict_set(&context->metadata, "creation_time", "2019-07-14T10:20:30.000000Z", 0);
    // FFmpeg counts container duration in millionths of a second. The expected 91 shows that 90.5
    // is rounded up, where cutting off the fraction would give 90.
    context->duration = 90500000;  // 90.5 s
    prop::set set;
    te::av_format::read_properties(set, context.get());
    EXPECT_EQ(set.get_date(prop::created, te::date_t()), date_of(2019, 7, 14, 10, 20, 30));
    EXPECT_EQ(set.get_int(prop::duration, 0), 91);
    EXPECT_EQ(set.get_int(prop::streams, -1), -1);  // 0 streams reads as none

    // A full date goes to the created property, at midnight, and leaves the year unset. A bare
    // year such as "2019" in the same tag goes to the year property, as the ContainerTags rows
    // show.
    const context_ptr dated(te::ff::avformat_alloc_context());
    te::ff::av_dict_set(&dated->metadata, "date", "2018-03-04", 0);
    prop::set date_set;
    te::av_format::read_properties(date_set, dated.get());
    EXPECT_EQ(date_set.get_date(prop::created, te::date_t()), date_of(2018, 3, 4, 0, 0, 0));
    EXPECT_TRUE(date_set.is_null(prop::year));
}

TEST(AvFormat, StreamParameters)
{
    const context_ptr context(te::ff::avformat_alloc_context());
    // The context owns the stream. The test fills the codec parameters by hand, so no file or
    // decoder is involved.
    AVStream* video = te::ff::avformat_new_stream(context.get(), nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_HEVC;
    video->codecpar->width = 1920;
    video->codecpar->height = 1080;
    video->codecpar->format = AV_PIX_FMT_YUV420P10LE;
    prop::set set;
    te::av_format::read_stream_properties(set, video);
    EXPECT_EQ(text(set, prop::video_codec), "hevc");
    EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), std::make_pair(1920, 1080));
    // A megapixel here is 1048576 pixels, not a million: 1920 x 1080 = 2073600, which gives about
    // 1.9775.
    EXPECT_NEAR(set.get_real(prop::megapixels, 0), 1920.0 * 1080 / 1048576, 1e-4);
    EXPECT_EQ(text(set, prop::pixel_format), "yuv420p10le");

    video->codecpar->format = 500;  // outside the known formats
    prop::set odd;
    te::av_format::read_stream_properties(odd, video);
    EXPECT_TRUE(odd.is_null(prop::pixel_format));

    // The depth is that of one sample, so planar formats, marked by a final P, read like packed
    // ones. The 64-bit integer format expects no depth, just the space before the layout.
    const std::pair<AVSampleFormat, const char*> depths[] = {
        {AV_SAMPLE_FMT_U8, "8bit 5.1 surround"}, {AV_SAMPLE_FMT_S16P, "16bit 5.1 surround"},
        {AV_SAMPLE_FMT_FLT, "32bit 5.1 surround"}, {AV_SAMPLE_FMT_DBLP, "64bit 5.1 surround"},
        {AV_SAMPLE_FMT_S64, " 5.1 surround"},
    };
    for (const auto& [format, expected] : depths) {
        SCOPED_TRACE(expected);
        // Streams pile up in the shared context, but each row reads its own stream into a new set.
        AVStream* audio = te::ff::avformat_new_stream(context.get(), nullptr);
        audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audio->codecpar->codec_id = AV_CODEC_ID_FLAC;
        audio->codecpar->sample_rate = 96000;
        audio->codecpar->format = format;
        // FFmpeg's default layout for six channels is 5.1, which supplies both the channel count
        // and the layout name checked below.
        te::ff::av_channel_layout_default(&audio->codecpar->ch_layout, 6);
        prop::set audio_set;
        te::av_format::read_stream_properties(audio_set, audio);
        EXPECT_EQ(text(audio_set, prop::audio_codec), "flac");
        EXPECT_EQ(audio_set.get_int(prop::sample_rate, 0), 96000);
        EXPECT_EQ(audio_set.get_int(prop::channels, 0), 6);
        EXPECT_EQ(text(audio_set, prop::audio_format), expected);
    }
}
