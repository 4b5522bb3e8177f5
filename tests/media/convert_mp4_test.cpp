// Conversion to MP4: the outputs are read back with ffprobe (codec, profile,
// size, rates, streams) from inputs that ffmpeg makes at test time, and the
// target is shown untouched with no temporary file behind after a cancel, a
// failure and every fault of the write path.
#include "media/convert_mp4.h"

#include "foundation/error_log.h"
#include "foundation/status.h"
#include "media/av_decode.h"
#include "platform/temp_ledger.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::folder_snapshot;
using test_support::run_program;
using test_support::temp_folder;

// Makes `name` in `folder` with ffmpeg from `arguments` (inputs and codecs).
std::string make_input(const temp_folder& folder, const std::string& name, std::vector<std::string> arguments)
{
    // With -nostdin ffmpeg does not read the test runner's input, and with -y it overwrites
    // without asking, so a run cannot hang on a question.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(folder / name);
    // ASSERT_* returns from the function without a value and so cannot be used in one that returns
    // a string. A failed run is recorded here, and the caller goes on with a path that may not
    // exist.
    const auto made = run_program(argv);
    EXPECT_EQ(made.status, 0) << made.text;
    return folder / name;
}

// Each stream of `path` as one line "codec_name=..|profile=..|...".
std::vector<std::string> probe_streams(const std::string& path)
{
    // compact=p=0 drops the section name, so a line begins with codec_name=. A field that a stream
    // does not have is left out: a video line carries no sample_rate and an audio line no width or
    // height.
    const auto out = run_program({"ffprobe", "-v", "error", "-show_entries",
                                  "stream=codec_name,profile,width,height,sample_rate,avg_frame_rate:"
                                  "stream_disposition=attached_pic",
                                  "-of", "compact=p=0", path});
    EXPECT_EQ(out.status, 0) << out.text;
    std::vector<std::string> lines;
    // A last line without a newline ends at the end of the text; `at` then becomes size + 1 and
    // the loop stops. Empty lines are skipped, so the number of lines is the number of streams.
    for (std::size_t at = 0, end; at < out.text.size(); at = end + 1) {
        end = out.text.find('\n', at);
        if (end == std::string::npos)
            end = out.text.size();
        if (end > at)
            lines.push_back(out.text.substr(at, end - at));
    }
    return lines;
}

// Ends the conversion at the n-th look: cancels it, or kills its own
// process there, as a crash or a kill would end the run in its middle.
class ends_at final : public te::status_i {
public:
    enum class how { cancel, kill };
    // `look` counts from 1. The count belongs to the object and is not reset, so each conversion
    // needs an object of its own.
    ends_at(int look, how end) : m_look(look), m_end(end) {}
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view) override {}
    bool is_cancelled() override
    {
        // With look 2 the first call counts to 1 and answers false, the second counts to 2 and
        // ends the run. The count only rises, so a cancelled status stays cancelled however often
        // it is asked again.
        if (++m_looks < m_look)
            return false;
        // SIGKILL cannot be caught: no destructor or cleanup of the conversion runs, and what it
        // had on disk stays there.
        if (m_end == how::kill)
            ::kill(::getpid(), SIGKILL);
        return true;
    }

private:
    int m_look;
    how m_end;
    int m_looks = 0;
};

// Converts with default settings apart from the limit, through the overload that takes no file
// system. A limit of 0 leaves the size as it is, except for making it even.
platform::result<void> convert(const std::string& source, const std::string& target, int limit = 0)
{
    te::av_converter converter;
    converter.limit = limit;
    converter.destination = te::file_path(target);
    return converter.convert(te::file_path(source), nullptr);
}

struct video_case {
    const char* name;
    std::vector<std::string> input;  // ffmpeg arguments making the source
    // The bound on the longer side in pixels; 0 sets none.
    int limit;
    // Compared as a whole with the line of ffprobe, so the order of the fields matters as well as
    // their values.
    const char* video;  // expected video stream line
    const char* audio;  // expected audio stream line, "" for none
    // One frame at 25 per second lasts 0.04 s and two at 10 per second last 0.2 s. If the last
    // frame were written without its duration, the stream would come out shorter than this.
    const char* duration;  // of the video stream: every frame with its duration
};

class ConvertVideo : public testing::TestWithParam<video_case> {};

TEST_P(ConvertVideo, GivesH264MainAtTheExpectedSizeAndRates)
{
    const video_case& c = GetParam();
    const temp_folder folder;
    // Matroska holds all the source codecs used by the cases: FFV1, MPEG-4 and PCM sound.
    const std::string source = make_input(folder, "source.mkv", c.input);
    const std::string target = folder / "out.mp4";
    const platform::result<void> result = convert(source, target, c.limit);
    ASSERT_TRUE(result.ok()) << result.text();
    const std::vector<std::string> streams = probe_streams(target);
    // An empty `audio` has the terminating zero as its first character, which means exactly one
    // stream. A silent source must not gain a sound track.
    ASSERT_EQ(streams.size(), *c.audio != 0 ? 2u : 1u);
    // The video stream comes first in the file and the sound second; the two comparisons depend on
    // that order.
    EXPECT_EQ(streams[0], c.video);
    if (*c.audio != 0) {
        EXPECT_EQ(streams[1], c.audio);
    }
    // nw=1 and nk=1 leave only the bare value and its newline, hence the "\n" added to the
    // expected text.
    const auto duration = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "stream=duration", "-of", "default=nw=1:nk=1", target});
    EXPECT_EQ(duration.text, std::string(c.duration) + "\n");
}

// 3840 x 2160 is halved to meet the limit of 1920, while 1280 x 720 is already below it and is not
// enlarged. Main profile H.264 stores one colour sample for each 2 x 2 pixels, so 161 x 121
// becomes 160 x 120. ffprobe gives 0/0 as the frame rate of sound.
INSTANTIATE_TEST_SUITE_P(
    Media, ConvertVideo,
    testing::Values(
        video_case{"Uhd_LimitedTo1920",
                   {"-f", "lavfi", "-i", "testsrc=s=3840x2160:r=25:d=0.04", "-c:v", "ffv1"},
                   1920,
                   "codec_name=h264|profile=Main|width=1920|height=1080|avg_frame_rate=25/1|disposition:attached_pic=0",
                   "", "0.040000"},
        video_case{"Hd_KeptUnderLimit_44100Kept",
                   {"-f", "lavfi", "-i", "testsrc=s=1280x720:r=10:d=0.2", "-f", "lavfi", "-i",
                    "sine=sample_rate=44100:duration=0.2", "-c:v", "mpeg4", "-c:a", "pcm_s16le"},
                   1920,
                   "codec_name=h264|profile=Main|width=1280|height=720|avg_frame_rate=10/1|disposition:attached_pic=0",
                   "codec_name=aac|profile=LC|sample_rate=44100|avg_frame_rate=0/0|disposition:attached_pic=0", "0.200000"},
        video_case{"Sound22050_Becomes48000_OddSizeMadeEven",
                   {"-f", "lavfi", "-i", "testsrc=s=161x121:r=10:d=0.2", "-f", "lavfi", "-i",
                    "sine=sample_rate=22050:duration=0.2", "-c:v", "mpeg4", "-c:a", "pcm_s16le"},
                   0,
                   "codec_name=h264|profile=Main|width=160|height=120|avg_frame_rate=10/1|disposition:attached_pic=0",
                   "codec_name=aac|profile=LC|sample_rate=48000|avg_frame_rate=0/0|disposition:attached_pic=0", "0.200000"}),
    [](const testing::TestParamInfo<video_case>& info) { return std::string(info.param.name); });

TEST(ConvertMp4, StreamWithoutAverageRateIsWrittenAt25Fps)
{
    const temp_folder folder;
    // A single MPEG-2 frame in a transport stream has no average frame rate.
    const std::string source = make_input(
        folder, "one.ts", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=0.1", "-c:v", "mpeg2video", "-f", "mpegts"});
    // Checks the premise: if the source had a frame rate after all, the test would pass without
    // reaching the fallback rate.
    ASSERT_NE(run_program({"ffprobe", "-v", "error", "-show_entries", "stream=avg_frame_rate", source})
                  .text.find("avg_frame_rate=0/0"),
              std::string::npos);
    const std::string target = folder / "out.mp4";
    ASSERT_TRUE(convert(source, target).ok());
    const std::vector<std::string> streams = probe_streams(target);
    ASSERT_EQ(streams.size(), 1u);
    // Only the rate matters here, so the line is searched for it and not compared as a whole.
    EXPECT_NE(streams[0].find("avg_frame_rate=25/1"), std::string::npos) << streams[0];
}

// A converter allowed the hardware device decodes there, or, where none
// answers (as on most build machines), in software after one log line; it
// writes the same file either way. Kept to software it never asks.
TEST(ConvertMp4, AllowedTheHardwareDeviceItConvertsWithOrWithoutOne)
{
    const temp_folder folder;
    const std::string source = make_input(
        folder, "source.mkv", {"-f", "lavfi", "-i", "testsrc=s=160x120:r=10:d=0.3", "-c:v", "mpeg4"});
    // Both runs read the same source and write to different names, so the second cannot pass on
    // the output of the first.
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware allowed" : "software only");
        te::av_converter converter;
        converter.hardware = hardware;
        const std::string target = folder / (hardware ? "hardware.mp4" : "software.mp4");
        converter.destination = te::file_path(target);
        // The log collects the lines of the whole process, earlier tests included. The text before
        // the conversion marks where its own lines begin.
        const std::string before = te::log_stream().text();
        const platform::result<void> result = converter.convert(te::file_path(source), nullptr);
        ASSERT_TRUE(result.ok()) << result.text();
        const std::string after = te::log_stream().text();
        // The search starts at the old length, so a line logged by an earlier conversion does not
        // count. If the text has become shorter, the old length is no longer a usable start and
        // the whole text is searched.
        const std::size_t at = after.size() >= before.size() ? after.find(te::no_hw_device_line, before.size())
                                                                 : after.find(te::no_hw_device_line);
        // Only a machine with a device decodes on it silently.
        if (!hardware || ::access("/dev/dri", F_OK) != 0) {
            // Without a device the line must appear when hardware is allowed and must be absent
            // when it is not. With /dev/dri present and hardware allowed, either outcome is
            // accepted, as the device may or may not answer.
            EXPECT_EQ(at != std::string::npos, hardware);
        }
        const std::vector<std::string> streams = probe_streams(target);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0],
                  "codec_name=h264|profile=Main|width=160|height=120|avg_frame_rate=10/1|disposition:attached_pic=0");
    }
}

TEST(ConvertMp4, Mp3WithCoverGivesAacWithTheAttachedPicture)
{
    const temp_folder folder;
    // A single frame, to be used as the cover picture of the song below.
    const std::string cover =
        make_input(folder, "cover.jpg", {"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.04", "-frames:v", "1"});
    // The sound is taken from the first input and the picture from the second. The picture is
    // copied, not encoded again, and the attached_pic disposition makes it a cover instead of a
    // video track.
    const std::string source =
        make_input(folder, "song.mp3",
                   {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=0.5", "-i", cover, "-map", "0:a", "-map",
                    "1:v", "-c:a", "libmp3lame", "-c:v", "copy", "-id3v2_version", "3", "-disposition:v",
                    "attached_pic"});
    const std::string target = folder / "song.m4a";
    const platform::result<void> result = convert(source, target);
    ASSERT_TRUE(result.ok()) << result.text();
    const std::vector<std::string> streams = probe_streams(target);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "codec_name=aac|profile=LC|sample_rate=44100|avg_frame_rate=0/0|disposition:attached_pic=0");
    // The cover has to stay a JPEG picture marked as attached; encoded as H.264 it would be an
    // ordinary video stream. Here the sound comes first, unlike in the video cases.
    EXPECT_NE(streams[1].find("codec_name=mjpeg"), std::string::npos) << streams[1];
    EXPECT_NE(streams[1].find("attached_pic=1"), std::string::npos) << streams[1];
}

TEST(ConvertMp4, KeepsTheTagsAndTheTurnOfTheSource)
{
    // A clip recorded on its side (display matrix: a quarter clockwise), tagged.
    const temp_folder folder;
    // Copying the streams keeps the turn stored in the fixture while the tags are added, so one
    // source serves both checks.
    const std::string source =
        make_input(folder, "source.mp4",
                   {"-i", std::string(TSV_FIXTURES_DIR) + "/av/turned.mp4", "-c", "copy", "-metadata",
                    "title=Harbour", "-metadata", "artist=Ada Lens", "-metadata", "comment=At dawn", "-metadata",
                    "creation_time=2021-07-04T10:20:30.000000Z"});
    const std::string target = folder / "out.mp4";
    const platform::result<void> result = convert(source, target);
    ASSERT_TRUE(result.ok()) << result.text();
    // These are tags of the container, not of a stream, hence format_tags.
    const auto tags = run_program({"ffprobe", "-v", "error", "-show_entries",
                                   "format_tags=title,artist,comment,creation_time", "-of", "compact=p=0", target});
    for (const char* tag : {"tag:title=Harbour", "tag:artist=Ada Lens", "tag:comment=At dawn",
                            "tag:creation_time=2021-07-04T10:20:30.000000Z"})
        EXPECT_NE(tags.text.find(tag), std::string::npos) << tags.text;
    const auto turn = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream_side_data=rotation", "-of", "default=nw=1:nk=1", target});
    // ffprobe counts the rotation counter-clockwise, so a quarter turn clockwise reads -90.
    // Comparing the whole output also rules out a second rotation entry.
    EXPECT_EQ(turn.text, "-90\n");
}

// A short clip with sound and an older file already under the target name.
struct ConvertReplace : testing::Test {
    // Members are initialised in the order of their declaration: the folder has to stay first,
    // because the source and the target are made in it.
    temp_folder folder;
    std::string source = make_input(folder, "clip.mkv",
                                    {"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=0.5", "-f", "lavfi", "-i",
                                     "sine=sample_rate=48000:duration=0.5", "-c:v", "mpeg4", "-c:a", "pcm_s16le"});
    std::string target = folder.write("out.mp4", "older file");
};

TEST_F(ConvertReplace, CancelAfterTheFirstPacketLeavesTheTargetAsItWas)
{
    // Taken after the fixture has made its files, so any difference later comes from the
    // conversion.
    const folder_snapshot before = folder_snapshot::of(folder.path());
    te::av_converter converter;
    converter.destination = te::file_path(target);
    ends_at status(2, ends_at::how::cancel);
    const platform::result<void> result = converter.convert(te::file_path(source), status, platform::system_write_fs());
    // ECANCELED is how a caller tells a cancel from a failure; the test of unreadable sources
    // checks that those do not carry it.
    EXPECT_EQ(result.error().error, ECANCELED);
    EXPECT_EQ(result.text(), "Cancelled");
    EXPECT_EQ(folder_snapshot::of(folder.path()), before);
}

TEST_F(ConvertReplace, AConversionEndedAbruptlyLeavesAFileThatTheNextStartRemoves)
{
    const folder_snapshot before = folder_snapshot::of(folder.path());
    // The ledger lives in a folder of its own, so that its file does not show up in the snapshots
    // of the target's folder.
    temp_folder data;
    platform::temp_ledger ledger(data / "ledger");
    // After the fork the child has its own copy of the memory. What it notes in its ledger object
    // does not reach the parent's, so the sweep below can learn of the file only from what was
    // written to disk.
    const pid_t child = ::fork();
    // The child ends by the kill or by _exit. Returning from here would run the rest of the test a
    // second time, along with the destructors of the folders it shares with the parent.
    if (child == 0) {
        te::av_converter converter;
        converter.destination = te::file_path(target);
        converter.ledger = &ledger;
        ends_at status(3, ends_at::how::kill);
        (void)converter.convert(te::file_path(source), status, platform::system_write_fs());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that finished by itself would have left nothing to sweep, and the checks below would
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_NE(folder_snapshot::of(folder.path()), before) << "the half-made file is left";
    const std::vector<std::string> removed = ledger.sweep();
    // One entry means that the half-made file was removed and the older file under the target name
    // was not taken for a temporary one.
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(folder_snapshot::of(folder.path()), before);
}

TEST_F(ConvertReplace, UnreadableSourceOrSourceAsTargetFailsWithAReasonAndWritesNothing)
{
    const std::string text = folder.write("notes.txt", "not a video at all");
    // Taken after notes.txt is written, so that the file counts as part of the state before.
    const folder_snapshot before = folder_snapshot::of(folder.path());
    // A text file as the source, the source as its own target, and a source that does not exist.
    for (const auto& [from, to] : {std::pair{text, target}, std::pair{source, source},
                                   std::pair{folder / "missing.mkv", target}}) {
        const platform::result<void> result = convert(from, to);
        EXPECT_FALSE(result.ok()) << from << " -> " << to;
        EXPECT_NE(result.error().error, ECANCELED) << from << " -> " << to;
        EXPECT_FALSE(result.text().empty());
    }
    // The reason given where FFmpeg refused the file reaches the caller.
    EXPECT_EQ(convert(text, target).text(), "Cannot open " + text + " as a video or audio file");
    // One comparison covers all the calls above: a temporary file left by any of them would show
    // here.
    EXPECT_EQ(folder_snapshot::of(folder.path()), before);
}

class ConvertWriteFault : public testing::TestWithParam<test_support::write_fault_case> {};

TEST_P(ConvertWriteFault, LeavesTheTargetAsItWasAndSaysWhy)
{
    const temp_folder folder;
    const std::string source = make_input(folder, "clip.mkv",
                                          {"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=0.3", "-c:v", "mpeg4"});
    const std::string target = folder.write("out.mp4", "older file");
    te::av_converter converter;
    converter.destination = te::file_path(target);
    te::null_status status;
    // The callback is one whole conversion through the file system it is given and reports only
    // whether it succeeded. The text of the result is therefore checked inside it.
    test_support::expect_fault_leaves_folder(folder.path(), GetParam(), 100, [&](platform::write_fs_i& fs) {
        const platform::result<void> result = converter.convert(te::file_path(source), status, fs);
        EXPECT_FALSE(result.text().empty());
        return result.ok();
    });
}

INSTANTIATE_TEST_SUITE_P(Media, ConvertWriteFault, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

TEST(ConvertMp4, OutputSizeAndRateRules)
{
    // The longer side is brought to the limit and the other follows: 2160 * 1920 / 3840 = 1080.
    // For the upright picture below the longer side is the height, so 1080 * 1280 / 1920 = 720.
    EXPECT_EQ(te::convert_output_size(3840, 2160, 1920), (pix::sizei{1920, 1080}));
    EXPECT_EQ(te::convert_output_size(1080, 1920, 1280), (pix::sizei{720, 1280}));
    EXPECT_EQ(te::convert_output_size(1280, 720, 0), (pix::sizei{1280, 720}));
    // Sides are made even downwards, as 161 to 160 above, but 1 would become 0; the smallest side
    // is 2.
    EXPECT_EQ(te::convert_output_size(1, 1, 0), (pix::sizei{2, 2}));
    EXPECT_EQ(te::convert_output_rate(44100), 44100);
    // Of the rates tried, 44100 alone is kept. Lower and higher ones alike become 48000.
    for (const int rate : {8000, 22050, 32000, 48000, 96000})
        EXPECT_EQ(te::convert_output_rate(rate), 48000) << rate;
}

}  // namespace
